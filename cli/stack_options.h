// The command line of veltran-stack: what it asks for, read into the stacking panel's settings
// and the options of the desktop program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "depth3d/view3d.h"
#include "engine/workspace.h"

namespace veltran::cli {

struct SampleRequest {
    std::string folder;
    int frames = 10;
    int width = 1600;
    int height = 1200;
    int quality = 95;
    bool depth_truth = false;  // also write the true depth as "sample_depth.png"
};

struct CommandLine {
    bool help = false;
    bool version = false;
    bool decode_only = false;             // --decode-only: read the files and nothing else
    bool align_only = false;              // --align-only: write the aligned xy files, stack nothing
    bool rotation = false;                // --rotation: alignment corrects rotation too
    bool no_resize = false;               // --no-resize: alignment leaves the scale alone
    AlignMethod align_method = AlignMethod::Classic;  // --align-method classic|precise
    std::optional<SampleRequest> sample;  // --make-sample: write the sample series instead
    std::vector<std::string> files;       // in list order, all marked
    std::string output_dir;               // empty: the folder of the first file
    std::string format = "asis";          // asis, bmp, jpg, png, gif
    StackingSettings stacking;
    bool colour = false;                  // --method colour: colour-based stacking
    bool average = false;                 // --method average: the mean picture
    std::uint32_t target_colour = 0;      // --target R,G,B (low byte red)
    bool strip = false;                   // --strip: "Strip non-target part"
    bool flip_depth = false;              // --flip-depth
    bool depth_grey = false;              // --depth-grey: also "depthmap_grey.bmp"
    BackgroundMode background = BackgroundMode::DarkBrightMix;
    bool slow = false;
    int threads = 0;                      // --threads: 0 every core, 1 today's single thread
    bool depthmap = false;
    bool export_steps = false;
    bool timestamp = false;
    bool original_name = false;
    std::string prefix = "vn";
    // --view3d: 3D views of the stack just made, with the 3D dialog's settings.
    std::optional<View3DSettings> view3d;
    AnaglyphMode anaglyph = AnaglyphMode::StereoPhotoMaker;
    // --subfolders UPPER: the subfolder batch over UPPER's first-level subfolders.
    std::string subfolders;
    int jobs = 1;                         // --jobs: subfolders stacked at a time, each in a process
    std::optional<std::string> only;      // --only NAME: one subfolder of the batch, with its number
    bool list_subfolders = false;         // --list: print the batch's subfolders in order
    bool quiet = false;                   // --quiet: no progress display
    bool strip_metadata = false;          // --strip-metadata: results without camera data
};

// Reads the arguments (without the program name); throws UsageError.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The output format a list starting with `firstFile` gets while "Save as" is "Original":
// ".jpg", ".bmp", ".gif" or ".png" by the name, or "asis" when it names none of them.
std::string formatFromFirstFile(const std::string& firstFile);

extern const char* const kUsage;

}  // namespace veltran::cli
