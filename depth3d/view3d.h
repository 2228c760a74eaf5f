// The 3D views: the Go of the 3D dialog ("VELTRAN 3D display") and the headless stacker's
// --view3d call the same run. It projects the stacked result by its depth index into one
// view, or a right and a left view assembled into a stereo layout (anaglyph, side by side,
// over-under, interlaced, four panels, two files), saves each picture under a name that
// records the settings, lists it and shows it; stepwise it repeats with an advancing angle.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "depth3d/projection.h"
#include "engine/errors.h"
#include "engine/image.h"
#include "engine/workspace.h"

namespace veltran {

enum class StereoLayout : std::uint8_t {
    Anaglyph,  // "Red-cyan  "
    RL,        // [RL]; with "[--]" over-under, with "Interlaced" interlaced
    LR,        // [LR]
    RLR,       // [RLR]
    LRL,       // [LRL]
    Panel4,    // [RL] over [LR] at half size
    Separate,  // "[R]+[ L]": two files
    Rocking,   // "Rocking gif": the left and the right view as a two-frame animated GIF
};
enum class StepAxis : std::uint8_t { X, Y, Z };

// The 3D dialog's controls. Number fields are kept as typed: the run reads them when it needs
// them (a text that is not a number ends it with the conversion error) and copies them into
// the names; the run writes the angle fields back as it normalises and steps them.
struct View3DSettings {
    bool hologram = false;                  // RBSkeleton (RBrotation when false)
    std::string zaxis = "40";               // Edzf, % of the picture height
    std::string seam = "1";                 // Edseam, "Enlarge pixel depth"
    std::string perspective = "0";          // Edperspect, %
    std::string x = "0", y = "0", z = "0";  // Edx, Edy, Edz, degrees
    bool stepwise = false;                  // CBStep
    StepAxis step_axis = StepAxis::Y;       // RBx, RBy, RBz
    std::string step = "1";                 // Edstep, degrees
    std::string repeats = "6";              // Edrepeats
    bool stereo = true;                     // CB2images
    std::string viewing_angle = "3";        // EdAspect, degrees
    std::string distance = "0";             // EdRLshift, pixels
    bool relief = false;                    // cbshadow
    StereoLayout layout = StereoLayout::Anaglyph;
    bool on_top = false;                    // CBOnTop "[--]"
    bool interlaced = false;                // CBInterlaced
    bool colour_background = false;         // CBCol (CbAverage "Mean" when false)
    std::uint32_t background_colour = 0xC0C0C0;  // PNbg, low byte red
    bool sink_low_contrast = true;          // BGBottom (BGMid when false)
    // Hologram parameters (group GBSkeleton); the names of hologram views record them.
    bool hologram_colour = false;           // RBcolor (RBSharp when false)
    std::string filter_radius = "2";        // Edff2
    std::string min_contrast = "10";        // EdMincont
    std::string tolerance = "20";           // Edtolerance
    std::uint32_t target_colour = 0x00FF00; // PnTarget, low byte red
    bool export_layers = false;             // CBExportLayers
    // The relief dialog's numbers.
    std::string relief_density = "70";      // Eddotdensity
    std::string relief_intensity = "80";    // Edintensity
    std::string relief_overlay = "40";      // EdStructureOverlay
};

// The windows around the run; every part may stay empty (headless).
struct View3DHooks {
    std::function<void()> stop_slide_show;
    std::function<void()> show_result_window;
    // The result window's inner size, for the zoom the layouts choose.
    std::function<int()> result_window_width;
    std::function<int()> result_window_height;
    // The result window shows the picture at ws.result_zoom under the caption.
    std::function<void(const Image& picture, const std::string& caption)> show_result;
    // The image window shows the picture under the caption ("[R]+[ L]").
    std::function<void(const Image& picture, const std::string& caption)> show_image;
    // A line put into the image list, as it happens.
    std::function<void(int position, const std::string& entry)> list_insert;
    // The end of a round: the result window comes to the front.
    std::function<void()> round_done;
    // Hologram stacking: reads a marked file (throws UserError when it cannot; the picture
    // may take over the memory of `spare`; `rowDone` hears of every row as it is decoded) and
    // tells its size from the header where the format allows (nothing otherwise).
    std::function<Image(const std::string& name, Image&& spare, const RowDone& rowDone)> read_frame;
    std::function<std::optional<std::pair<int, int>>(const std::string& name)> frame_size;
    // The result window's caption while a hologram is built.
    std::function<void(const std::string& caption)> result_caption;
    // The rocking GIF: the delay of its frames in hundredths of a second (the slide show's
    // interval div 10; 50 when empty), and the result window playing the file written.
    std::function<int()> gif_delay;
    std::function<void(const std::string& path, int delay)> play_animation;
};

// The hologram's file reading through the program's picture input: `pathOf` gives the full
// path of a listed file.
void readframesfrom(View3DHooks& hooks, std::function<std::string(const std::string& name)> pathOf);

struct View3DOutcome {
    bool ran = false;
    std::string message;              // why nothing ran (an information, not an error)
    std::vector<std::string> saved;   // bare names written, in order
    int rounds = 0;
    bool stopped = false;
    std::vector<std::string> layers;    // layer bitmaps written (hologram)
    std::vector<SkippedFile> left_out;  // marked files that could not be read (hologram), and why
    // "… could not be read (why) and was left out of the hologram." for every file left out;
    // empty if none.
    std::string leftOutMessage() const;
};

inline constexpr const char* kMissingMarked = "Missing marked images";
inline constexpr const char* kNoStack = "Stacked image and/or depth map not defined";

// `BnGo3DClick`: the whole run over ws.bmp_result, bmp_depthindex and bmp_background; `list`
// holds the image list's lines and gets the new entries at the top. The depth index is the
// same afterwards; bmp_overlay, the views, the list and the angle fields stay changed.
View3DOutcome BnGo3DClick(Workspace& ws, View3DSettings& settings, std::vector<std::string>& list,
                          const View3DHooks& hooks);

// `checknumbers`: each angle field from 360 on loses 360, then one below 0 gains 360, once
// each; a changed field is written back in three-digit form ("400" → "040", "-30" → "330").
void checknumbers(View3DSettings& settings, bool decimalComma);

// `viewfilename`: the name part that records the settings for a view at `angle` (the y angle),
// with the step number of a stepwise run and the extension, e.g. "zax40_pd1_vie3_x0_y0_z0.jpg".
std::string viewfilename(const View3DSettings& settings, long double angle, int step, const std::string& outputFormat,
                         bool decimalComma);

// The contrast limit the projection takes: 3 × the noise suppression field, low 8 bits.
std::uint8_t contrastlimit(const std::string& noiseField);

}  // namespace veltran
