// The run of one edit over the marked files, with the checks every series operation makes first.
#include "editing/series_edit.h"

#include <map>
#include <set>

#include "app/io/imagefiles.h"
#include "engine/progress.h"
#include "engine/series_frames.h"

namespace veltran {

namespace {

// Builds the saved name from the name without its extension plus the format's extension. With
// "asis" the source's own format is kept, as formatForName reports it for that name.
std::string savedAs(const std::string& name, const std::string& format)
{
    return withoutSaveExtension(name) + (format == "asis" ? formatForName(name) : format);
}

}  // namespace

// Used both for the pre-run collision check in editmarked and, through it, for the names savejpg
// is given. The result is always a bare name; the folder is added by the callers.
std::string editedname(const std::string& prefix, bool keepPrefixed, const std::string& source, const std::string& format)
{
    // rfind(prefix, 0) == 0 tests that source starts with prefix. Example with prefix "enh":
    // "enhIMG2.jpg" saved as ".bmp" gives "enhIMG2.bmp" and is kept. Saved with the same extension
    // it would equal the source, so it falls through and becomes "enhenhIMG2.jpg".
    if (keepPrefixed && source.rfind(prefix, 0) == 0) {
        const std::string kept = savedAs(source, format);
        if (kept != source) return kept;
    }
    return savedAs(prefix + source, format);
}

// An empty left_out gives an empty sentence, which is why runOnMarked shows it only when something
// was left out.
std::string SeriesEditOutcome::message() const { return leftoutsentence(left_out); }

SeriesEditOutcome editmarked(Workspace& ws, std::vector<std::string>& list, const SeriesEdit& edit,
                             const SeriesEditHooks& hooks)
{
    SeriesEditOutcome out;
    std::vector<int> marked;
    std::set<std::string> sources;
    // Indices are kept rather than names, because each marked line is rewritten in place at its
    // own index once its copy is saved.
    for (int i = 0; i < int(list.size()); ++i)
        if (entrymarked(list[std::size_t(i)])) {
            marked.push_back(i);
            sources.insert(entryname(list[std::size_t(i)]));
        }
    // Nothing marked: an empty outcome, with no progress run, no check and no file touched.
    if (marked.empty()) return out;

    // Before anything is written: the names the copies get (savejpg keeps the format the first
    // one chose), none of them in place of a marked source, and one frame size for all.
    std::map<int, std::string> names;
    std::string format = ws.output_format;
    for (int i : marked) {
        const std::string name = entryname(list[std::size_t(i)]);
        std::string copy = editedname(edit.prefix, edit.keepPrefixed, name, format);
        // With "asis", the first copy fixes the extension for every later name. The part after the
        // name without its extension becomes the format from then on, so a series of mixed sources
        // is written in one format.
        if (format == "asis") format = copy.substr(withoutSaveExtension(copy).size());
        // Sources are compared by bare name. A copy that would overwrite any marked file (not only
        // its own source) stops the whole run before anything is written.
        if (sources.count(copy))
            throw UserError("The copy of " + name + " would be named " + copy +
                            ", which is a marked file; unmark or rename it first.");
        names[i] = copy;
    }
    FramePlan plan;
    for (int i : marked) plan.names.push_back(entryname(list[std::size_t(i)]));
    StackHooks probing;
    probing.probe = hooks.probe;
    // Only the probe hook is passed, so this pass reads headers, not pixels. Files it cannot read
    // are kept in `unreadable` and in plan.unreadable, and are skipped below without loading.
    std::vector<SkippedFile> unreadable = checkframes(ws, probing, plan);
    // When the headers gave a size, the edit's check refuses the series here, before any file is
    // written. Otherwise the check waits for the first decoded frame.
    if (plan.size && edit.check) edit.check(*plan.size);

    ProgressRun progress(ws, edit.caption, int(marked.size()));
    ws.stack_prepared = false;
    for (int i : marked) {
        if (ws.stop_requested) {
            out.stopped = true;
            break;
        }
        const std::string name = entryname(list[std::size_t(i)]);
        // A file the probe could not read is reported with the reason checkframes found, and still
        // counts as a progress step so the bar reaches its end.
        if (plan.unreadable.count(name)) {
            for (const SkippedFile& s : unreadable)
                if (s.name == name) out.left_out.push_back(s);
            progress.step();
            continue;
        }
        try {
            hooks.load(ws, name);
        } catch (const UserError& e) {
            // A load failure leaves the file out and the run goes on with the next one. Other
            // exception types are not caught here.
            out.left_out.push_back({name, readFailure(e)});
            progress.step();
            continue;
        }
        // A file whose header did not tell its size is checked once decoded.
        const FrameSize got{ws.bmp_load.width(), ws.bmp_load.height()};
        // `first` is taken before checkframesize, because after it plan.size may be set. The
        // edit's check then runs once, on the first decoded size, when no header told it.
        const bool first = !plan.size;
        checkframesize(plan, name, got);
        if (first && edit.check) edit.check(got);
        ws.bmp_scratch = edit.make(ws.bmp_load);
        if (hooks.source_metadata) hooks.source_metadata(ws, name);
        // The saved name is read back from ws.last_saved_name rather than names[i], and it is that
        // name the list line and the outcome record.
        savejpg(ws, ws.bmp_scratch, names[i]);
        out.saved.push_back(ws.last_saved_name);
        // The new line is marked "[X]", so the copies stay marked and the next series operation
        // works on them.
        const std::string entry = "[X] " + ws.last_saved_name;
        list[std::size_t(i)] = entry;
        if (hooks.list_replace) hooks.list_replace(i, entry);
        if (hooks.show) hooks.show(ws.bmp_scratch, ws.last_saved_name);
        if (!progress.step()) {
            // A stop on the last file is not reported as stopped, because nothing was left undone.
            out.stopped = i != marked.back();
            break;
        }
    }
    return out;
}

}  // namespace veltran

#include "editing/framing.h"

namespace veltran {

SeriesEdit cropedit(selection::Area area)
{
    SeriesEdit e;
    e.caption = "Cropping";
    e.prefix = "clip_";
    e.check = [area](FrameSize s) {
        // The area is half open, so x1 may equal the frame width. For 640 × 480 frames, 0/0 to
        // 640/480 passes, and an x1 of 641 or an empty area is refused.
        if (area.width() < 1 || area.height() < 1 || area.x0 < 0 || area.y0 < 0 || area.x1 > s.width || area.y1 > s.height)
            throw UserError("The rectangle from " + std::to_string(area.x0) + "/" + std::to_string(area.y0) + " to " +
                            std::to_string(area.x1) + "/" + std::to_string(area.y1) + " does not fit into frames of " +
                            sizetext(s) + ".");
    };
    e.make = [area](const Image& frame) { return selection::copyArea(frame, area); };
    return e;
}

// The size is checked when the edit is built, so a bad frame size fails before any run starts.
SeriesEdit frameedit(int width, int height, Image::Bgr colour, int ox, int oy)
{
    checkNewPictureSize(width, height, "A frame");
    SeriesEdit e;
    e.caption = "Framing";
    e.prefix = "vn";
    e.check = [width, height](FrameSize s) {
        // A frame equal to the new size passes. Only a wider or taller one is refused.
        if (s.width > width || s.height > height)
            throw UserError("Frames of " + sizetext(s) + " do not fit into a frame of " + sizetext({width, height}) + ".");
    };
    e.make = [=](const Image& frame) { return drawinframe(frame, width, height, colour, ox, oy); };
    return e;
}

// Keeps the check of the five-argument form; only `make` is replaced. The offsets 0, 0 given there
// are never used, because each frame's offsets come from its own width and height.
SeriesEdit frameedit(int width, int height, Image::Bgr colour)
{
    SeriesEdit e = frameedit(width, height, colour, 0, 0);
    e.make = [=](const Image& frame) {
        return drawinframe(frame, width, height, colour, frameoffset(width, frame.width()), frameoffset(height, frame.height()));
    };
    return e;
}

SeriesEdit pasteedit(const Image& clip, int x, int y)
{
    SeriesEdit e;
    e.caption = "Pasting";
    e.prefix = "enh#";
    e.keepPrefixed = true;
    // The clip is captured by value, so the edit stays valid after the clipboard changes. Each
    // frame is copied before drawing, because `make` gets it as const.
    e.make = [clip, x, y](const Image& frame) {
        Image p = frame;
        drawpicture(p, clip, x, y);
        return p;
    };
    return e;
}

SeriesEdit textedit(int x, int y, const std::string& text, const TextFont& font, bool vertical)
{
    SeriesEdit e;
    e.caption = "Writing";
    e.prefix = "enh";
    e.keepPrefixed = true;
    e.make = [=](const Image& frame) {
        Image p = frame;
        drawtext(p, x, y, text, font, vertical);
        return p;
    };
    return e;
}

void checkbarsize(int w, int h)
{
    // Zero and negative sizes are refused alike, e.g. 0 × 5 or 10 × −1.
    if (w < 1 || h < 1)
        throw UserError("A scale bar needs a width and a height of at least 1 pixel, not " + std::to_string(w) + " × " +
                        std::to_string(h) + ".");
}

SeriesEdit baredit(int x, int y, int w, int h, Image::Bgr colour)
{
    // Checked when the edit is built, so no file is touched with an impossible bar.
    checkbarsize(w, h);
    SeriesEdit e;
    e.caption = "Drawing";
    e.prefix = "enh";
    e.keepPrefixed = true;
    e.make = [=](const Image& frame) {
        Image p = frame;
        drawbar(p, x, y, w, h, colour);
        return p;
    };
    return e;
}

}  // namespace veltran
