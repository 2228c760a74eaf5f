// The check of a series' frames before an operation reads them.
#include "engine/series_frames.h"

#include <algorithm>

#include "engine/errors.h"

namespace veltran {

// Collects the bare names of the marked entries in list order; the plan starts with no unreadable
// files and no size rule.
FramePlan markedframes(const std::vector<std::string>& list)
{
    FramePlan plan;
    for (const auto& entry : list)
        if (entrymarked(entry)) plan.names.push_back(entryname(entry));
    return plan;
}

std::string sizetext(FrameSize s) { return std::to_string(s.width) + " × " + std::to_string(s.height); }

void refusesize(const std::string& name, FrameSize got, FrameSize want)
{
    throw UserError(name + " is " + sizetext(got) + " but the first frame is " + sizetext(want) + ".");
}

// The first size recorded becomes the rule and its frame's name is kept in sizeSource. Any later
// size that differs is refused. For example, a 6000 × 4000 first frame followed by a 4000 × 6000
// one throws.
void checkframesize(FramePlan& plan, const std::string& name, FrameSize size)
{
    if (!plan.size) {
        plan.size = size;
        plan.sizeSource = name;
    } else if (size != *plan.size) {
        refusesize(name, size, *plan.size);
    }
}

std::vector<SkippedFile> checkframes(Workspace& ws, const StackHooks& hooks, FramePlan& plan)
{
    std::vector<SkippedFile> unreadable;
    // Points into plan.names, which this function never resizes, so the pointer stays valid until
    // the metadata call.
    const std::string* first = nullptr;  // the first frame that can be read
    if (hooks.probe) {
        for (const auto& name : plan.names) {
            std::optional<FrameSize> size;
            // A UserError from the probe marks the file and moves on, so every unreadable file is
            // collected rather than only the first. Other exceptions pass through.
            try {
                size = hooks.probe(ws, name);
            } catch (const UserError& e) {
                plan.unreadable.insert(name);
                unreadable.push_back({name, readFailure(e)});
                continue;
            }
            // A frame counts as readable even when the probe returns no size, so it can still
            // supply the camera data.
            if (!first) first = &name;
            if (size) checkframesize(plan, name, *size);
        }
    } else if (!plan.names.empty()) {
        // Without a probe, no header is read and the topmost marked entry is assumed readable.
        first = &plan.names.front();
    }
    if (hooks.source_metadata && first) hooks.source_metadata(ws, *first);
    return unreadable;
}

std::string SeriesOutcome::message() const { return leftoutsentence(left_out); }

void refusereplacingsources(const FramePlan& plan, const std::function<std::string(const std::string&)>& resultname)
{
    const std::set<std::string> sources(plan.names.begin(), plan.names.end());
    for (const auto& name : plan.names) {
        const std::string result = resultname(name);
        // A result equal to its own source is refused too, because that name is in the set.
        if (sources.count(result))
            throw UserError("The file written for " + name + " would be named " + result +
                            ", which would replace a marked source file; change the file prefix or the output "
                            "format, or unmark that file. Nothing was written.");
    }
}

void checkseriesfiles(Workspace& ws, const StackHooks& hooks, FramePlan& plan,
                      const std::function<std::string(const std::string&)>& resultname)
{
    // Runs before any header is probed or metadata is read, so a run that would overwrite a source
    // is refused with no hook called.
    refusereplacingsources(plan, resultname);
    const std::vector<SkippedFile> unreadable = checkframes(ws, hooks, plan);
    if (!unreadable.empty())
        throw UserError(unreadable.front().name + " cannot be read (" + unreadable.front().reason +
                        "), so nothing was written.");
}

void listresult(std::vector<std::string>& list, const StackHooks& hooks, std::vector<ListInsert>& inserted,
                int position, const std::string& name)
{
    const std::string entry = "[_] " + name;
    // A name already listed, marked or not, gets no second entry and no hook call.
    if (std::find(list.begin(), list.end(), entry) != list.end() ||
        std::find(list.begin(), list.end(), "[X] " + name) != list.end())
        return;
    // Keeps the insert inside the list: position 5 in a list of three entries becomes 3.
    position = std::min(position, int(list.size()));
    list.insert(list.begin() + position, entry);
    inserted.push_back({position, entry});
    if (hooks.list_insert) hooks.list_insert(position, entry);
}

void loadseriesframe(Workspace& ws, const StackHooks& hooks, FramePlan& plan, const std::string& name, bool written)
{
    try {
        hooks.load(ws, name);
    } catch (const UserError& e) {
        std::string why = e.what();
        if (written) why += " The files written before it stay in the list.";
        else why += " Nothing was written.";
        throw UserError(why);
    }
    // The loaded size is checked against the rule, which probing may already have set from an
    // earlier frame.
    checkframesize(plan, name, {ws.bmp_load.width(), ws.bmp_load.height()});
}

}  // namespace veltran
