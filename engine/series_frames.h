// The marked frames of a series and the check every operation over them makes before it
// changes anything: each file's size from its header, so a series of mixed sizes is refused
// with a message naming the file and both sizes, and files that cannot be read are found.
#pragma once

#include <functional>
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
// reason, list order. The first readable frame then gives the run's camera data
// (hooks.source_metadata).
std::vector<SkippedFile> checkframes(Workspace& ws, const StackHooks& hooks, FramePlan& plan);

// What an operation that writes files from a series did, for the window or the command line.
struct SeriesOutcome {
    bool ran = false;
    std::vector<std::string> saved;       // bare names written, in order
    std::vector<ListInsert> inserted;     // entries put into the list, in order
    std::vector<SkippedFile> left_out;    // marked files passed over and why, list order
    bool stopped = false;
    // "… could not be read (why) and was left out." naming every file left out; empty if none.
    std::string message() const;
};

// Refuses (UserError) a run in which the file written for one of the marked frames would be
// another marked file, or the same one: `resultname` gives the bare name savejpg will write
// for each.
void refusereplacingsources(const FramePlan& plan, const std::function<std::string(const std::string&)>& resultname);

// The whole check before a run that writes a file per frame: no result replaces a source,
// every header can be read (else "NAME cannot be read (why), so nothing was written.") and
// every frame has the size of the first.
void checkseriesfiles(Workspace& ws, const StackHooks& hooks, FramePlan& plan,
                      const std::function<std::string(const std::string&)>& resultname);

// Puts "[_] name" into the list at `position` (at most its end) and through hooks.list_insert,
// recorded in `inserted`, unless the list has the name already, marked or not.
void listresult(std::vector<std::string>& list, const StackHooks& hooks, std::vector<ListInsert>& inserted,
                int position, const std::string& name);

// Loads a frame of a run that writes a file per frame and checks its size. A frame that cannot
// be read ends the run: the message names it and, when files were written, says they stay.
void loadseriesframe(Workspace& ws, const StackHooks& hooks, FramePlan& plan, const std::string& name, bool written);

}  // namespace veltran
