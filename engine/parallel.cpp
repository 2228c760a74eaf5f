// Spreading the rows of a pass over threads, and the thread count a workspace asks for.
#include "engine/parallel.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/workspace.h"

namespace veltran {

int corecount()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(std::min(n, 256u));
}

int threadcount(const Workspace& ws) { return ws.threads > 0 ? ws.threads : corecount(); }

void forbands(int first, int last, const BandSettings& settings, const std::function<void(int, int)>& body)
{
    const int rows = last - first;
    if (rows <= 0) return;
    const int minRows = std::max(1, settings.min_rows);
    const int bands = std::max(1, std::min(settings.threads, rows / minRows));
    if (bands == 1) {
        body(first, last);
        return;
    }
    // Band b covers rows first + ⌊b·rows/bands⌋ up to the next band's start.
    auto start = [&](int b) { return first + int((long long)rows * b / bands); };
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(bands));
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(bands - 1));
    auto run = [&](int b) {
        try {
            body(start(b), start(b + 1));
        } catch (...) {
            errors[std::size_t(b)] = std::current_exception();
        }
    };
    // Bands whose thread the system refuses run in the caller.
    int started = 1;
    try {
        for (; started < bands; ++started) workers.emplace_back(run, started);
    } catch (const std::system_error&) {
    }
    run(0);
    for (int b = started; b < bands; ++b) run(b);
    for (auto& t : workers) t.join();
    for (const auto& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace veltran
