// The command line of veltran-batch: the operation, its options and the files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "editing/enhance.h"
#include "engine/image.h"

namespace veltran::cli {

enum class BatchOperation {
    Intermediate, Enhance, AddFirst, Background, WhiteBalance, DivideFirst, Brightness,
    MpoJoin, MpoSplit, Gif, Crop, Frame, ScaleBar, Text, SideBySide, Merge
};

// The numbers and texts of crop, frame, scale-bar, text, side-by-side and merge.
struct EditArguments {
    int x = 0, y = 0;            // crop, scale bar and text: the place; merge: the first point
    int width = 0, height = 0;   // crop, scale bar: the size; frame: the new size
    int x2 = 0, y2 = 0;          // merge: the second point
    bool colour_given = false;
    Image::Bgr colour{};         // --colour (blue, green, red)
    std::string text;
    std::string font = "arial";
    int size = 12;
    bool vertical = false;
    bool text_options = false;   // --font, --size or --vertical given
};

struct BatchCommandLine {
    bool help = false;
    bool version = false;
    BatchOperation operation = BatchOperation::Intermediate;
    std::vector<std::string> files;   // in list order, all marked
    std::string output_dir;           // empty: the folder of the first file
    std::string format = "asis";      // asis (each new file like its source), .bmp, .jpg, .png, .gif
    // enhance: the steps asked for (none is implied) and where the last file's histogram goes.
    EnhanceSettings enhance;
    std::string histogram;
    // add-first and background: the factor as typed ("-1": subtract the first file once).
    std::string factor = "-1";
    // background and white-balance: the target colour (low byte red), or the colour proposed
    // from the first file (white-balance --target auto).
    std::optional<std::uint32_t> target;
    bool target_auto = false;
    EditArguments edit;
    // mpo-join and gif: the name of the file written (empty: the one the dialog proposes);
    // gif: the delay of each frame in hundredths of a second and "Go backwards".
    std::string name;
    int delay = 50;
    bool back_and_forth = false;
    bool strip_metadata = false;      // --strip-metadata: new files without camera data
};

// Reads the arguments (without the program name); throws UsageError.
BatchCommandLine parseBatchCommandLine(const std::vector<std::string>& args);

extern const char* const kBatchUsage;

}  // namespace veltran::cli
