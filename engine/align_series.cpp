// The menu operation "Auto-align positions && resize": every marked entry of the list is
// aligned to its already aligned neighbour toward the middle entry and written as an "xy"
// copy that takes its place in the list.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/align.h"
#include "engine/errors.h"
#include "engine/progress.h"
#include "engine/stacking.h"

namespace veltran {

namespace {

std::string sizeText(const Image& image)
{
    return std::to_string(image.width()) + " × " + std::to_string(image.height());
}

// One pass of the operation from the middle outward; the reference is the last aligned frame.
class AlignPass {
public:
    AlignPass(Workspace& ws, std::vector<std::string>& list, const AlignHooks& hooks, AlignOutcome& out)
        : ws_(ws), list_(list), hooks_(hooks), out_(out)
    {
    }

    // The entry at `index` becomes the reference of a new pass; its file is loaded afresh.
    void start(int index)
    {
        hooks_.load(ws_, entryname(list_[std::size_t(index)]));
        reference_ = ws_.bmp_load;
        resetalign(state_, ws_);
    }
    const Image& reference() const { return reference_; }

    // Writes the picture as "xy" + the entry's name; the entry then names the new file.
    void saveentry(int index, const Image& picture)
    {
        const std::string source = entryname(list_[std::size_t(index)]);
        if (hooks_.source_metadata) hooks_.source_metadata(ws_, source);
        hooks_.save(ws_, picture, kAlignedPrefix + source);
        out_.saved.push_back(ws_.last_saved_name);
        list_[std::size_t(index)] = "[X] " + ws_.last_saved_name;
        if (hooks_.entry_changed) hooks_.entry_changed(index, list_[std::size_t(index)]);
        // The list changed: stacks and background made from the entry's old file are stale.
        ws_.stack_prepared = false;
        ws_.background_prepared = false;
    }

    // Aligns a marked entry to the reference, which it then replaces.
    void alignentry(int index, ProgressRun& progress)
    {
        const std::string name = entryname(list_[std::size_t(index)]);
        try {
            hooks_.load(ws_, name);
        } catch (const UserError& e) {
            out_.left_out.push_back({name, "it cannot be read: " + readFailure(e)});
            return;
        }
        if (ws_.bmp_load.width() != reference_.width() || ws_.bmp_load.height() != reference_.height()) {
            out_.left_out.push_back(
                {name, "it is " + sizeText(ws_.bmp_load) + " but the middle frame is " + sizeText(reference_)});
            return;
        }
        alignimage(state_, reference_, ws_.bmp_load, true);
        // A frame left unaligned is written as it is; the next one is aligned to the last
        // frame that was aligned.
        if (state_.unaligned)
            out_.unaligned.push_back({name, state_.unaligned_reason});
        else
            reference_ = ws_.bmp_load;
        progress.step();
        if (hooks_.show_result) hooks_.show_result(ws_.bmp_load);
        saveentry(index, ws_.bmp_load);
        out_.aligned.push_back(index);
    }

private:
    Workspace& ws_;
    std::vector<std::string>& list_;
    const AlignHooks& hooks_;
    AlignOutcome& out_;
    Image reference_;
    AlignState state_;
};

}  // namespace

std::string unalignedmessage(const std::vector<SkippedFile>& files, const std::string& outcome)
{
    if (files.empty()) return {};
    if (files.size() == 1)
        return files.front().name + " could not be aligned (" + files.front().reason + ") and was " + outcome + " as it is.";
    std::string names;
    for (const auto& f : files) names += (names.empty() ? "" : "; ") + f.name + " (" + f.reason + ")";
    return "These files could not be aligned and were " + outcome + " as they are: " + names + ".";
}

std::string AlignOutcome::message() const
{
    std::string text;
    if (left_out.size() == 1) {
        text = left_out.front().name + " was not aligned (" + left_out.front().reason + ") and keeps its entry.";
    } else if (!left_out.empty()) {
        std::string names;
        for (const auto& n : left_out) names += (names.empty() ? "" : "; ") + n.name + " (" + n.reason + ")";
        text = "These files were not aligned and keep their entries: " + names + ".";
    }
    const std::string more = unalignedmessage(unaligned, "written");
    return text.empty() ? more : more.empty() ? text : text + " " + more;
}

int middleentry(const std::vector<std::string>& list)
{
    int marked = 0;
    for (const auto& entry : list) marked += entrymarked(entry) ? 1 : 0;
    if (marked == 0) return -1;
    const int below = marked / 2;
    int seen = 0;  // marked entries below the position, counted from the bottom up
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        if (!entrymarked(list[std::size_t(i)])) continue;
        if (seen == below) return i;
        ++seen;
    }
    return -1;
}

AlignOutcome Autoadjustxypositions1Click(Workspace& ws, std::vector<std::string>& list, const AlignHooks& hooks)
{
    AlignOutcome out;
    int marked = 0;
    for (const auto& entry : list) marked += entrymarked(entry) ? 1 : 0;
    if (marked < 2) return out;
    if (!hooks.load || !hooks.save) throw std::invalid_argument("Autoadjustxypositions1Click: file access hooks missing");

    const int middle = middleentry(list);
    out.middle = middle;
    AlignPass pass(ws, list, hooks, out);
    // Without the middle frame there is nothing to align to; the list and files stay as they are.
    try {
        pass.start(middle);
    } catch (const UserError& e) {
        throw UserError(std::string(e.what()) + " It is the middle frame the series is aligned to, so nothing was aligned.");
    }
    pass.saveentry(middle, pass.reference());
    out.ran = true;

    if (hooks.result_caption) hooks.result_caption(kAligningCaption);
    ProgressRun progress(ws, kAlignProgressCaption, marked);
    if (hooks.show_result_window) hooks.show_result_window(pass.reference());

    for (int i = middle - 1; i >= 0; --i)
        if (entrymarked(list[std::size_t(i)]) && !ws.stop_requested) pass.alignentry(i, progress);

    // The downward pass starts again from the middle frame as written.
    pass.start(middle);
    for (int i = middle + 1; i < int(list.size()); ++i)
        if (entrymarked(list[std::size_t(i)]) && !ws.stop_requested) pass.alignentry(i, progress);

    out.stopped = ws.stop_requested;
    progress.ready();
    if (hooks.result_caption) hooks.result_caption(kAlignedCaption);
    return out;
}

}  // namespace veltran
