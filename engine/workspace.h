// Everything the program's operations share for one run: the working images and the
// application-wide state, each under the name the rest of the code uses for it. One instance
// lives as long as the program; tests make their own, so each starts clean.
#pragma once

#include <cstdint>
#include <string>

#include "engine/host.h"
#include "engine/image.h"
#include "engine/lookup_tables.h"
#include "engine/picture_metadata.h"
#include "engine/stacking_state.h"

namespace veltran {

enum class BackgroundMode : std::uint8_t { Mean, Darkest, Brightest, DarkBrightMix, LastImage, Colour };
enum class AnaglyphMode : std::uint8_t { FullColour, HalfColour, Dubois, StereoPhotoMaker };
enum class ScreenColour : std::uint8_t { DarkBlue, DarkGrey };
// How frames are brought into register: whole-pixel trial steps (the default) or a sub-pixel
// fit of shift, scale and rotation on a picture pyramid.
enum class AlignMethod : std::uint8_t { Classic, Precise };

struct Workspace {
    // --- Working images, created empty at start and reused for the whole run.
    Image bmp_load;            // the file last read
    Image bmp_result;          // the stacked result
    Image bmp_depthindex;      // blue: final contrast score, red: depth code
    Image bmp_depthmap;        // depth map in the depth colours
    Image bmp_overlay;         // result mixed with the depth map, for display
    Image bmp_mean;            // running per-byte mean of a series
    Image bmp_darkest;         // running per-byte minimum
    Image bmp_brightest;       // running per-byte maximum
    Image bmp_background;      // background of the stacking run
    Image bmp_stack_fine, bmp_stack_mid, bmp_stack_coarse;  // running stacks of the three scales
    // The running scores of the three scales and the depth codes that came with them, one
    // byte per pixel (grey pictures: the scoring pass reads them for every pixel of every
    // frame, so they carry no unused bytes).
    Image bmp_score_fine, bmp_score_mid, bmp_score_coarse;
    Image bmp_depth_fine, bmp_depth_mid, bmp_depth_coarse;
    // Weighted-average stacks: the colours, their depth codes (grey) and the top three scores.
    Image bmp_weighted, bmp_weighted_depth, bmp_top3;
    Image bmp_view_right, bmp_view_left;                    // 3D views
    Image bmp_merged;          // merge and stitch
    Image bmp_undo;            // the image window's one-level undo
    Image bmp_undo_depth;      // depth map snapshot for that undo; 3D dialog backup of the depth index
    Image bmp_scratch;         // scratch of several operations; never relied on across them

    // --- Files and names.
    std::string current_folder;     // folder of all listed images, with a trailing delimiter
    std::string last_save_folder;   // initial folder of the save dialogs
    std::uint16_t marked_count = 0; // marked entries of the image list, kept in step, never recounted
    std::string output_format = "asis";  // "asis", ".bmp", ".jpg", ".gif", ".png"
    std::string original_name_part;      // "" or "_" + first marked name without extension
    bool original_name_option = false;   // "[Add original name to vn file]"
    std::string file_prefix = "vn";
    bool time_stamp_names = false;
    std::string last_saved_name;
    std::string loaded_file_name;
    std::uint16_t load_width = 0;
    std::uint16_t load_height = 0;
    bool started_with_files = false;  // the command line named at least one existing file
    bool sort_on_load = true;
    std::uint16_t shown_marked_number = 0;
    // Camera data and colour profile every generated picture carries: those of the first
    // marked frame of the last series run, or of the picture last read for a single one.
    PictureMetadata source_metadata;
    bool strip_metadata = false;      // generated pictures are written without any of it
    // Names the first source of the run whose data could not be read, until it has been shown.
    std::string metadata_note;

    // --- Windows and display.
    double image_zoom = 100.0;   // percent
    double result_zoom = 100.0;  // percent
    int result_width = 0;
    bool synopsis_on = false;
    ScreenColour screen_colour = ScreenColour::DarkBlue;
    int mouse_tool = 0;
    int crop_ratio = 0;          // 0 manual, 1, 3, 4, 16
    int last_operation = 0;      // which operation filled the result window
    std::uint16_t scroll_mid_x = 0, scroll_mid_y = 0;

    // --- Long operations.
    std::string progress_caption;
    std::uint16_t progress_total = 0;
    int progress_count = 0;
    bool stop_requested = false;
    bool beep_when_done = false;
    // Threads the stacking run spreads its work over: 0 for every core, 1 for all of it in the
    // calling thread. Any count gives the same bytes.
    int threads = 1;

    // --- Stacking.
    bool result_ready = false;
    bool depthmap_ready = false;
    bool stack_prepared = false;
    bool background_prepared = false;
    bool export_steps = false;
    bool slow_fine = false;              // stacking speed: "Slow && fine" when set
    bool auto_save_depthmap = false;
    int stacked_count = 0;
    BackgroundMode background_mode = BackgroundMode::DarkBrightMix;
    bool resize_during_alignment = true;
    bool correct_rotation = false;
    AlignMethod align_method = AlignMethod::Classic;  // Options, "[Alignment]"
    AnaglyphMode anaglyph_mode = AnaglyphMode::StereoPhotoMaker;
    StackingSettings stacking;           // the stacking panel's controls
    DepthColourTable depth_colours = machfarbcode();

    // --- Colour-based stacking.
    // The target colour (the colour-and-brush dialog's current colour), in the toolkit's
    // convention: low byte red, middle byte green, high byte blue.
    std::uint32_t target_colour = 0;
    bool strip_non_target = false;       // CBFilter "Strip non-target part"

    // --- Slide show and batch.
    int slide_index = 0;
    int slide_step = 1;
    bool batch_running = false;
    int batch_folder_number = 0;         // 1-based subfolder being stacked, part of result names
    std::string batch_parent_folder;     // upper-level folder the batch writes into
    int marked_folder_count = 0;

    // --- Locale and help.
    bool decimal_comma = false;
    int help_language_number = 101;
    std::string help_base;
    std::string help_page;
    std::string web_site;  // the program's web site, with a trailing '/'

    // --- Lookup tables, built at start.
    SquareTable square_table = buildSquareTable();
    SqrtTable sqrt_table = buildSqrtTable();

    // --- Services of the hosting program (event pump, clock).
    Host host;

    // Releases the memory of every working image (the program is closing).
    void freeWorkingImages();
};

}  // namespace veltran
