// Corrections of a series by its first frame: adding or subtracting a multiple of it, removing
// its deviation from a target colour (background or flat-field), white balance towards a
// target colour, and dividing by its brightness. Each writes a new file per frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/brightness.h"
#include "engine/image.h"
#include "engine/series_frames.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

namespace veltran {

// The panel's modes, by the `last_operation` code that selects them.
enum class CorrectionMode : int { Background = 5, AddSubtract = 9, WhiteBalance = 10 };

// The factor F of the "Factor +/- " field: round(256 × the number), halves to even; a text that
// is no number counts as 0. Limited to ±2^20 (4096 times the frame), far beyond any use.
int correctionfactor(const std::string& text, bool decimalComma);

// The reference from the first frame, one signed byte per byte: the magnitude with its lowest
// bit replaced by the sign (1 subtract, 0 add).
//   add/subtract: m = (|F|·b) >> 8, at most 255; subtract when F < 1.
//   background:   |t − b| for the target's channel t; add where b < t.
Image correctionreference(const Image& first, CorrectionMode mode, int factor, Image::Bgr target);

// Applies the reference to a frame of the same shape, every byte v with reference byte r:
//   add/subtract: v − r (odd r) or v + r (even r), within 0 .. 255;
//   background:   the same with a = (|F|·r) div 256 in place of r.
void applyreference(Image& frame, const Image& reference, CorrectionMode mode, int factor);

// Every byte v with reference byte r: round((255.5 − r) / 255 × v) (halves to even), at most 255.
void dividebyreference(Image& frame, const Image& reference);

struct CorrectionSettings {
    CorrectionMode mode = CorrectionMode::AddSubtract;
    int factor = -256;                   // F, see correctionfactor
    Image::Bgr target{128, 128, 128};    // background and white balance
};

inline constexpr const char* kCorrectionCaption = "Background correction";
inline constexpr const char* kDividingCaption = "Dividing";

// The panel's Go (`BnGObgClick`): with at least one marked entry, the first marked frame is
// the reference (not used in white balance); every further marked frame (every marked frame in
// white balance) is corrected, shown through hooks.show_result, written as file_prefix + its
// name without extension + the output format (a bitmap while it is "asis") and put unmarked at
// the top of the list in processing order unless listed. Refused before anything is written:
// a result that would replace a marked file, frames of another size, an unreadable header, a
// black white-balance target. A frame that cannot be decoded ends the run, naming it; Stop ends
// it between frames.
SeriesOutcome BnGObgClick(Workspace& ws, std::vector<std::string>& list, const CorrectionSettings& settings,
                          const StackHooks& hooks);

// "Divide by 1st image": with at least two marked entries, every further marked frame divided
// by the first's brightness, written as "div" + its name (without extension + the output format,
// or in its own format while that is "asis") and put unmarked at the top of the list unless
// listed. The last written file is read back into bmp_load. Same refusals and Stop as above.
SeriesOutcome Divideby1stimage1Click(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks);

}  // namespace veltran
