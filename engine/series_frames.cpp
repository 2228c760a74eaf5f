// The check of a series' frames before an operation reads them.
#include "engine/series_frames.h"

#include "engine/errors.h"

namespace veltran {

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
    if (!hooks.probe) return unreadable;
    for (const auto& name : plan.names) {
        std::optional<FrameSize> size;
        try {
            size = hooks.probe(ws, name);
        } catch (const UserError& e) {
            plan.unreadable.insert(name);
            unreadable.push_back({name, readFailure(e)});
            continue;
        }
        if (size) checkframesize(plan, name, *size);
    }
    return unreadable;
}

}  // namespace veltran
