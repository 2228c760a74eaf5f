// The caller's side of the progress protocol.
#include "engine/progress.h"

#include <algorithm>

#include "engine/workspace.h"

namespace veltran {

ProgressRun::ProgressRun(Workspace& ws, const std::string& caption, int total) : ws_(ws)
{
    // The 16-bit cast only sees 0..65535: a total of 70000 is stored as 65535 rather than
    // wrapping, and −5 as 0.
    ws_.progress_caption = caption;
    ws_.progress_total = std::uint16_t(std::clamp(total, 0, 65535));
    // A stop left over from an earlier run is cleared before start, so this run's first step
    // cannot end it.
    ws_.stop_requested = false;
    ws_.progress_count = 0;
    if (ws_.host.progress_start) ws_.host.progress_start();
}

ProgressRun::~ProgressRun() { ready(); }

bool ProgressRun::step()
{
    // Without a step hook the host's event loop runs directly, and stop_requested is read only
    // after it.
    if (ws_.host.progress_step)
        ws_.host.progress_step();
    else
        ws_.host.processEvents();
    return !ws_.stop_requested;
}

bool ProgressRun::stopRequested() const { return ws_.stop_requested; }

void ProgressRun::ready()
{
    // Keeps the ready hook to one call when ready() is called explicitly and the destructor calls
    // it again.
    if (done_) return;
    done_ = true;
    if (ws_.host.progress_ready) ws_.host.progress_ready();
}

}  // namespace veltran
