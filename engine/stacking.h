// Focus stacking: turns the marked frames of the image list into one picture that is sharp
// everywhere (bmp_result), the per-pixel depth index (bmp_depthindex) and the coloured depth
// map (bmp_depthmap). The desktop program's Go button and the headless stacker call the same
// entry point, BnGoStackClick, with their own file access and display hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/image.h"
#include "engine/pixgraph.h"
#include "engine/stacking_state.h"
#include "engine/workspace.h"

namespace veltran {

struct FrameSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// What the run needs from the program around it. File access is required; every display hook
// may stay empty (headless).
struct StackHooks {
    // `loadimage`: reads the bare file name into ws.bmp_load. Throws UserError when the file
    // cannot be read.
    std::function<void(Workspace& ws, const std::string& name)> load;
    // The same file as a picture, read from `folder` (the current folder as the run started)
    // without touching any workspace: the picture `load` would put into ws.bmp_load. The
    // loading pass calls it on a worker thread to read the next frame while it merges the
    // current one, so it must be safe to run beside the run's own work. Throws UserError when
    // the file cannot be read. Optional: without it (or with one thread) frames are read
    // through `load`.
    std::function<Image(const std::string& folder, const std::string& name)> read;
    // The picture size from the file's header without decoding it; nullopt when the format
    // has no cheap way to tell. Throws UserError when the file cannot be read. Optional: without
    // it, sizes are checked as the frames are loaded.
    std::function<std::optional<FrameSize>(Workspace& ws, const std::string& name)> probe;
    // Reads the camera data and colour profile of the named marked frame into
    // ws.source_metadata: the data every file the run writes carries. Called with the first
    // marked frame that can be read. Optional.
    std::function<void(Workspace& ws, const std::string& name)> source_metadata;
    // `savejpg`: writes the picture under the bare name into ws.current_folder in
    // ws.output_format and sets ws.last_saved_name.
    std::function<void(Workspace& ws, const Image& image, const std::string& name)> save;
    // Writes an uncompressed bitmap at the full path (the exported stacking steps).
    std::function<void(const Image& image, const std::string& path)> write_bitmap;
    // An entry the run puts into the image list, as it happens (so a later failure of the same
    // run leaves the list telling what was written).
    std::function<void(int position, const std::string& entry)> list_insert;

    // The result window is shown, its picture sized like the image window's (`stretch_res_image`).
    std::function<void()> show_result_window;
    // The result window's picture and caption.
    std::function<void(const Image& picture)> show_result;
    std::function<void(const std::string& caption)> result_caption;
    // The image window's picture and the text written on it at (5, 5), font "arial", size 14,
    // transparent background.
    std::function<void(const Image& picture, const std::string& text)> show_overlay;

    // The depth index and the coloured depth map are final and nothing has been saved yet:
    // the headless stacker flips them here when asked, so every file shows the flipped depth.
    std::function<void(Workspace& ws)> depth_final;

    // An entry of the list now reads `entry`: the "2x" alignment puts each aligned copy in
    // place of its source before loading.
    std::function<void(int index, const std::string& entry)> list_replace;

    // Nothing will show this run's pictures or run its final stages again with other settings
    // (the headless stacker). The run then leaves out what only a display or such a re-run
    // would use: the top-three stacks when the weighted average is 0, the coloured depth map
    // unless it is saved, the last frame read, the running statistics the background mode
    // does not read, and the stacks and scores once blended. The saved files are the same.
    bool single_run = false;
    // A single run still keeps the coloured depth map: a later step of the same program reads
    // it (the 3D views).
    bool keep_depthmap = false;
};

// An entry the run put into the image list, in the order of insertion.
struct ListInsert {
    int position = 0;
    std::string entry;
    friend bool operator==(const ListInsert&, const ListInsert&) = default;
};

// What a run did, for the window or the command line to show.
struct StackOutcome {
    bool ran = false;                   // false when fewer than two entries are marked
    std::vector<ListInsert> inserted;   // applied to the list passed in as well
    std::vector<std::string> saved;     // bare names written through savejpg, in order
    std::vector<std::string> step_files;  // full paths of the exported stacking steps
    std::vector<SkippedFile> left_out;  // marked files that could not be read and why, list order
    // Frames the precise alignment could not align and stacked as they are, and why.
    std::vector<SkippedFile> unaligned;
    int frames_merged = 0;              // frames of the last loading pass
    bool stopped = false;               // the user stopped the loading pass
    std::string result_caption;         // the result window's caption at the end
    // Caption and enabled state of the result window's flip item after a run.
    static constexpr const char* kFlipCaption = "[&Flip view=] Result";

    // "… could not be read (why) and was left out …" naming every file left out, and every
    // frame stacked unaligned; empty if none.
    std::string message() const;
};

inline constexpr const char* kOverlayText = " Overlay: Stacked image + depth map ";
inline constexpr const char* kStackingCaption = "VELTRAN: Stacking in progress...";
inline constexpr const char* kResultCaptionPrefix = "VELTRAN: R e s u l t  ";

// --- The run.

// The Go button: with at least two marked entries, stacks them (or runs the four test
// settings), saves the result and inserts it at the top of `list` ("[X] name" / "[_] name"
// lines in list order). Settings come from ws.stacking and the workspace's options.
StackOutcome BnGoStackClick(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks);

// --- Steps of the run, exposed for tests and benchmarks.

// Depth code of the k-th of n marked entries: round(k · 255 / n), halves to even, with the
// step 255 / n taken in extended precision as the run always has.
std::uint8_t depthcode(int k, int n);

// The preference p of the settings (−0.1 unless "Prefer high" or "low frames" is checked) and
// the contrast factor 1 − (code − 127)·p / 255 it gives a frame.
long double preference(const StackingSettings& settings);
double contrastfactor(std::uint8_t code, long double p);

// Merges one frame into the running stacks: map is the frame's contrast map (full or half
// size) as `contrastplanes` gives it, frame its colours at full size, noise the noise
// suppression t. Without `topthree` the top-three stacks (bmp_weighted, bmp_weighted_depth,
// bmp_top3) are left out. With `threads` above 1 bands of rows are merged on threads of their
// own (every pixel is merged on its own, so the bytes are the same).
void scoreframe(Workspace& ws, const ContrastPlanes& map, std::uint8_t code, const Image& frame, int noise,
                bool topthree = true, int threads = 1);
// The first frame of a series: the same bytes as setting the stacks and the weighted stack to
// the frame, clearing the scores, the weighted depth codes and the top three, and merging the
// frame with scoreframe, but in one pass over the rows instead of ten over whole pictures.
// Without `topthree` the top-three stacks are released and left out.
void startstacks(Workspace& ws, const ContrastPlanes& map, std::uint8_t code, const Image& frame, int noise,
                 bool topthree = true, int threads = 1);

// Weights of the fine, medium and coarse stacks; they sum to 255.
struct ScaleWeights {
    int cf = 0, cm = 0, cc = 0;
    friend bool operator==(const ScaleWeights&, const ScaleWeights&) = default;
};
ScaleWeights smartweights(int fine, int mid, int coarse);
ScaleWeights fixedweights(int filter);

// bmp_result and bmp_depthindex from the three stacks, weighted per pixel. This and the other
// final stages below spread their rows over `threads` threads where that gives the same bytes.
void blendscales(Workspace& ws, bool smart, int filter, int threads = 1);

// bmp_background for the mode, at frame size. loadLast reads the bottom-most marked entry of
// the list into bmp_load (mode "Last image"); colour is the target colour (mode "Colour").
void makebackground(Workspace& ws, BackgroundMode mode, std::uint32_t colour, FrameSize frame,
                    const std::function<void()>& loadLast, int threads = 1);

// Blends low-score pixels of the result toward the coarse stack and the background and
// smooths their depth index (noise suppression t).
void suppressnoise(Workspace& ws, int noise, int threads = 1);

// Narrows (r < 0) or widens (r > 0) the patches of reliable depth by a disc of radius |r|.
void reshapepatches(Workspace& ws, int radius, int noise);

// Mixes the softened top-three depth codes into the depth index (weighted average w > 0).
void mixdepth(Workspace& ws, int weighted);

// Colours bmp_depthmap, blends unreliable pixels with the background and mixes in the
// weighted stack. Without `colours` bmp_depthmap is released instead of coloured.
void makedepthmap(Workspace& ws, int noise, int weighted, bool colours = true, int threads = 1);

// Turns overlay (a copy of the result) into the display picture of result and depth map.
void makeoverlay(Image& overlay, const Image& depthmap);

// Auto-enhance: tone stretch of both halves, sharpening, 102 % saturation, in place.
void autoenhance(Image& result);

// The size of a JPEG, PNG or BMP file from its header, without decoding; nullopt for other
// formats and headers it does not understand. Throws UserError when the file cannot be opened.
std::optional<FrameSize> framesizefromheader(const std::string& path);
// The same for a file already open, read from its start.
std::optional<FrameSize> framesizefromheader(std::istream& in);

// --- Names.

// The result's bare name: [timecode] [batch number] prefix [original name] "stkd" suffixes
// extension. Turns an output format of "asis" into ".bmp" first.
std::string stackresultname(Workspace& ws);
// The parameter suffixes and extension alone, e.g. "_sup1_pa-2_Hi30_fil7_bgdark_wav20_al1.jpg".
// The alignment suffix is "_al1"/"_al2" for the classic method, "_alp1"/"_alp2" for the precise.
std::string stacksuffix(const StackingSettings& settings, BackgroundMode mode, const std::string& extension,
                        AlignMethod method = AlignMethod::Classic);
// "step_" + frames merged (at least three digits) + ".bmp".
std::string stepfilename(int merged);
// The depth map's name: the first "stkd" of the result's name replaced by "map".
std::string depthmapname(const std::string& resultName);

// Text comparisons the run makes on the panel's fields, and their integer values (the
// conversion error of an invalid number is a UserError).
bool textabove(const std::string& text, const std::string& than);
int fieldvalue(const std::string& text);

// The bare file name of a list line ("[X] name").
std::string entryname(const std::string& entry);
bool entrymarked(const std::string& entry);

}  // namespace veltran
