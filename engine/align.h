// Alignment of the frames of a focus series: each frame is brought into register with its
// neighbour in shift, scale and (optionally) rotation, found by trial steps of shrinking size
// on a sparse grid of grey samples. Also the menu operation that aligns every marked entry of
// the list outward from the middle one and writes the aligned copies as "xy" files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/image.h"
#include "engine/workspace.h"

namespace veltran {

// The two alignment options of the Options menu, as read when a series starts.
struct AlignOptions {
    bool resize = true;     // "[Resize during alignment]"
    bool rotation = false;  // "[Correct rotation w/ alignment]"
    int threads = 1;        // threads the frame transforms spread their rows over
    AlignMethod method = AlignMethod::Classic;  // "[Alignment]"
};

// A similarity transform about the frame's centre ((width − 1) / 2, (height − 1) / 2): the
// point p of the reference, taken from the centre, lies at (1 + a)·p + b·(−p.y, p.x) + (tx, ty)
// from the centre of the frame. 1 + a and b are scale × cosine and scale × sine of the angle.
struct Similarity {
    double a = 0, b = 0, tx = 0, ty = 0;
    double scale() const;
    double degrees() const;
};

// What carries from one aligned frame to the next within a series: the options and the last
// result, extrapolated, as the start of the next search.
struct AlignState {
    AlignOptions options;
    std::int32_t dx = 0;  // horizontal shift in search pixels (positive: content moves left)
    std::int32_t dy = 0;  // vertical shift in search pixels (positive: content moves up)
    double s = 0.0;       // scale change as a fraction: 0.01 makes the frame 1 % larger
    double a = 0.0;       // rotation angle in degrees
    // The precise method: the transform of the last frame aligned, where the next search starts
    // (a steady drift goes on), and whether the last frame was left as it was, and why.
    Similarity last;
    bool unaligned = false;
    std::string unaligned_reason;
    // Working memory of the frame transforms, kept so a series of frames allocates once; its
    // content means nothing between frames.
    Image spare;
};

// `resetalign`: the options from the workspace's menu state and thread count, the state back
// to zero (the working memory is kept).
void resetalign(AlignState& state, const Workspace& ws);

// The trial steps of one search when it ended, and how many rounds it ran.
struct AlignSteps {
    int rounds = 0;
    long double ss = 0, sy = 0, sx = 0, sa = 0;
};

// `matcherror`: the sum of absolute grey differences between greyRef and greyImg moved by
// (dx, dy), scaled by 1 − s and rotated by a (when rotation is on) about the centre, over a
// grid of about 2600 sample points that keeps 10 % away from every edge.
std::uint32_t matcherror(const Image& greyRef, const Image& greyImg, std::int32_t dx, std::int32_t dy,
                         double s, double a, bool rotation);

// `alignsearch`: refines state's dx, dy, s and a so that greyImg matches greyRef, by trial steps
// that shrink while nothing improves, for at most eight rounds and ending after two rounds in
// a row without a move. Both grey pictures must have the same size.
AlignSteps alignsearch(AlignState& state, const Image& greyRef, const Image& greyImg);

// `alignimage`: transforms image in place so that it matches reference (same size, 24-bit),
// by the method of state's options. Classic: searching on grey copies halved when `halve` is
// set or the frame has 3840 × 2160 pixels or more, and leaving the state extrapolated for the
// next frame of the series. Precise: see alignprecise (`halve` is not read). Returns image.
Image& alignimage(AlignState& state, const Image& reference, Image& image, bool halve);

// The precise method: fits a sub-pixel similarity transform (shift; scale when resize is on;
// angle when rotation is on) of image to reference on a coarse-to-fine grey pyramid, starting
// from the last frame's, and resamples image once with it. A frame whose transform cannot be
// found (too little detail, another scene) is left exactly as it is, with state.unaligned set
// and the reason in state.unaligned_reason.
Image& alignprecise(AlignState& state, const Image& reference, Image& image);

// --- The menu operation "Auto-align positions && resize".

// What the operation needs from the program around it. load and save are required; the display
// hooks may stay empty (headless).
struct AlignHooks {
    // `loadimage`: reads the bare file name into ws.bmp_load; throws UserError when the file
    // cannot be read (also for names that are no picture file).
    std::function<void(Workspace& ws, const std::string& name)> load;
    // `savejpg`: writes the picture under the bare name into ws.current_folder and sets
    // ws.last_saved_name.
    std::function<void(Workspace& ws, const Image& image, const std::string& name)> save;
    // Reads the camera data of the named frame into ws.source_metadata, so its aligned copy
    // carries them. Optional.
    std::function<void(Workspace& ws, const std::string& name)> source_metadata;
    // The list entry at `index` now reads `entry` (a window's list follows the vector).
    std::function<void(int index, const std::string& entry)> entry_changed;
    // The result window's caption.
    std::function<void(const std::string& caption)> result_caption;
    // The result window comes up showing the reference, sized like the image window's picture.
    std::function<void(const Image& reference)> show_result_window;
    // The result window's picture.
    std::function<void(const Image& picture)> show_result;
};

// What the operation did.
struct AlignOutcome {
    bool ran = false;                 // false when fewer than two entries are marked
    int middle = -1;                  // list index of the reference entry
    std::vector<int> aligned;         // list indexes of the entries aligned, in order (not the middle)
    std::vector<std::string> saved;   // bare names written, in order (the middle's copy first)
    // Marked files that could not be aligned, in order, and why ("it cannot be read", ...).
    using LeftOut = SkippedFile;
    std::vector<LeftOut> left_out;
    // Marked files the precise method could not align: written as they are, and why.
    std::vector<SkippedFile> unaligned;
    bool stopped = false;             // the user stopped it
    // A sentence naming the files left out and those written unaligned; empty when there are none.
    std::string message() const;
};

// "… could not be aligned (why) and was <outcome> as it is." naming every file; empty if none.
std::string unalignedmessage(const std::vector<SkippedFile>& files, const std::string& outcome);

inline constexpr const char* kAlignProgressCaption = "Alignment";
inline constexpr const char* kAligningCaption = "VELTRAN: Alignment in progress...";
inline constexpr const char* kAlignedCaption = "Alignment done.";
inline constexpr const char* kAlignedPrefix = "xy";

// The list index of the middle entry: the marked entry with (marked entries) div 2 marked
// entries below it; −1 when none is marked.
int middleentry(const std::vector<std::string>& list);

// Aligns every marked entry of `list` ("[X] name" / "[_] name" lines) to its already aligned
// neighbour toward the middle entry, first upward, then downward, and writes each aligned
// frame (the middle one as it is) as "xy" + its name; the entry then names the new file.
// Unmarked entries are passed over. Throws UserError, with nothing changed, when the middle
// entry cannot be read. A marked file that cannot be read, or whose size differs from the
// middle one's, keeps its entry and is named in the outcome.
AlignOutcome Autoadjustxypositions1Click(Workspace& ws, std::vector<std::string>& list, const AlignHooks& hooks);

}  // namespace veltran
