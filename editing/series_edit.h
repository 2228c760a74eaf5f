// One edit over every marked file of the list: each file is read, changed by the same step
// (cropped, framed, annotated, pasted on) and written as a new file whose name is the source's
// with a prefix, and its list line then names the new file. Frames of another size and copies
// that would replace a marked source are refused before anything is written; unreadable files
// are left out and named at the end; Stop ends the run between files.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

namespace veltran {

struct SeriesEdit {
    std::string caption;         // progress caption ("Cropping")
    std::string prefix;          // put in front of each file name ("clip_", "vn", "enh", "enh#")
    // A name that already starts with the prefix keeps its name (enhIMG2.jpg stays enhIMG2),
    // unless the copy would then replace its source: it gets the prefix once more.
    bool keepPrefixed = false;
    // Refuses (throws UserError) a series of this frame size before anything is written.
    std::function<void(FrameSize size)> check;
    // The new picture made from one frame.
    std::function<Image(const Image& frame)> make;
};

struct SeriesEditHooks {
    // Reads the bare file name into ws.bmp_load (loadimage); throws UserError when it cannot.
    std::function<void(Workspace& ws, const std::string& name)> load;
    // The size from the file's header, or nothing when the format does not tell it cheaply.
    std::function<std::optional<FrameSize>(Workspace& ws, const std::string& name)> probe;
    // Reads the camera data of the named file into ws.source_metadata, so the picture made
    // from it carries them. Optional.
    std::function<void(Workspace& ws, const std::string& name)> source_metadata;
    // The frame just read and the picture made from it (the image window shows it).
    std::function<void(const Image& picture, const std::string& savedName)> show;
    // A list line now reads `entry` (the new file in place of its source).
    std::function<void(int index, const std::string& entry)> list_replace;
};

struct SeriesEditOutcome {
    std::vector<std::string> saved;       // bare names written, in order
    std::vector<SkippedFile> left_out;    // marked files that could not be read
    bool stopped = false;
    // "… could not be read and was left out …" naming every file left out; empty if none.
    std::string message() const;
};

// The bare name a copy of `source` gets: prefix + source (see SeriesEdit::keepPrefixed), with
// the extension savejpg gives it under `format` ("asis", ".bmp", …).
std::string editedname(const std::string& prefix, bool keepPrefixed, const std::string& source, const std::string& format);

// Runs the edit over the marked lines of `list`, top to bottom.
SeriesEditOutcome editmarked(Workspace& ws, std::vector<std::string>& list, const SeriesEdit& edit,
                             const SeriesEditHooks& hooks);

}  // namespace veltran

#include "editing/selection.h"
#include "editing/text_draw.h"

namespace veltran {

// The edits of the image window's batch runs, the same for the windows and veltran-batch.

// "Crop all marked images": the area of every frame, written as "clip_" + name. Frames the area
// does not fit into are refused.
SeriesEdit cropedit(selection::Area area);

// "Draw into larger frame(s)": every frame at (ox, oy) in a frame of width × height, written as
// "vn" + name. Frames larger than the new frame are refused.
SeriesEdit frameedit(int width, int height, Image::Bgr colour, int ox, int oy);
// The same with every frame centred (all frames have one size, so all lie where the first does).
SeriesEdit frameedit(int width, int height, Image::Bgr colour);

// The clipboard picture drawn at (x, y), written as "enh#" + name.
SeriesEdit pasteedit(const Image& clip, int x, int y);

// A line of text, or a scale bar, at (x, y), written as "enh" + name.
SeriesEdit textedit(int x, int y, const std::string& text, const TextFont& font, bool vertical);
SeriesEdit baredit(int x, int y, int w, int h, Image::Bgr colour);

// Refuses a scale bar of a width or height below 1 pixel.
void checkbarsize(int w, int h);

}  // namespace veltran
