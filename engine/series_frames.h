// The marked frames of a series and the check every operation over them makes before it
// changes anything: each file's size from its header, so a series of mixed sizes is refused
// with a message naming the file and both sizes, and files that cannot be read are found.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/stacking.h"

namespace veltran {

struct FramePlan {
    std::vector<std::string> names;      // marked entries, top to bottom
    std::set<std::string> unreadable;    // found unreadable (before or while loading)
    std::optional<FrameSize> size;       // the size every frame must have, once known
    std::string sizeSource;              // the frame that size was taken from
};

// The marked entries of the list, top to bottom.
FramePlan markedframes(const std::vector<std::string>& list);

// "6000 × 4000".
std::string sizetext(FrameSize size);

// Throws "NAME is W × H but the first frame is W × H.".
[[noreturn]] void refusesize(const std::string& name, FrameSize got, FrameSize want);

// The size of a frame just loaded (or probed): the first known size sets the rule, a different
// one is refused.
void checkframesize(FramePlan& plan, const std::string& name, FrameSize size);

// Reads every marked file's size from its header through hooks.probe (nothing happens without
// it). Files whose header cannot be read are added to plan.unreadable and returned with the
// reason, list order.
std::vector<SkippedFile> checkframes(Workspace& ws, const StackHooks& hooks, FramePlan& plan);

}  // namespace veltran
