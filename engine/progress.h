// The protocol every long operation follows: set `progress_caption` and `progress_total`, call
// the progress window's `start`, let pending window events run once per step (that is when the
// progress timer ticks, windows repaint and Stop can be pressed), end early when
// `stop_requested` is set, and call `Ready` at the end — also after a stop or an error.
#pragma once

#include <string>

namespace veltran {

struct Workspace;

class ProgressRun {
public:
    // Sets the caption and the expected number of steps and calls `start`.
    ProgressRun(Workspace& ws, const std::string& caption, int total);
    // Calls `Ready` (once, also when the operation ends with an exception).
    ~ProgressRun();
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    // One step is done: lets pending events run. Returns false when the user asked to stop.
    bool step();
    bool stopRequested() const;
    // Calls `Ready` now (the destructor then does nothing).
    void ready();

private:
    Workspace& ws_;
    bool done_ = false;
};

}  // namespace veltran
