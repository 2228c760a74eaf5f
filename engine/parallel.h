// Work on several cores for operations that stream frames: spreading the rows of a pass over
// threads (`forbands`) and reading the next frame of a series on a worker thread while the
// current one is worked on (`ReadAhead`). Both leave the bytes as one thread makes them: a band
// of rows is worked exactly as the whole picture would be, each thread writing only its own
// rows and scratch, and a frame read ahead is the frame read later. With one thread both run
// the work in the caller, as if they were not there.
#pragma once

#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <utility>

namespace veltran {

struct Workspace;

// The number of threads the machine runs at once (at least 1).
int corecount();
// The number of threads operations of the workspace spread their work over: ws.threads, or
// every core when that is 0.
int threadcount(const Workspace& ws);

// How a pass cuts its rows into bands.
struct BandSettings {
    int threads = 1;      // bands at most; 1 runs the whole range in the caller
    int min_rows = 32;    // fewer rows per band are not worth a thread of their own
};

// Calls body(begin, end) for consecutive bands covering rows first..last−1, the first band in
// the caller and the others on threads of their own, and returns when all are done. Bands are
// as equal as whole rows allow. An exception thrown by any band is rethrown here (the first
// band's first), after all have ended. body must write only what belongs to its rows.
void forbands(int first, int last, const BandSettings& settings, const std::function<void(int begin, int end)>& body);

// Reads the items of a series one ahead: while the caller works on item i, item j (named by
// `ahead(j)`) is already being read on a worker thread. At most one item is read ahead, so
// memory grows by one item at most. read(i) must not touch anything the caller works on;
// its exceptions reach the caller from take(), as if the item were read there.
template <class T>
class ReadAhead {
public:
    using Read = std::function<T(int index)>;
    // With `ahead` false every item is read in take(), in the caller.
    ReadAhead(bool ahead, Read read) : ahead_(ahead), read_(std::move(read)) {}
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    // A read still running is waited for; its item is dropped.
    ~ReadAhead() { drop(); }

    // Starts reading item `index` on the worker (nothing without read-ahead). A read started
    // before and not taken is dropped first.
    void ahead(int index)
    {
        if (!ahead_) return;
        drop();
        pending_ = index;
        future_ = std::async(std::launch::async, read_, index);
    }

    // Item `index`: the one read ahead when it is that item, otherwise read now. Throws what
    // read threw.
    T take(int index)
    {
        if (pending_ && *pending_ == index) {
            pending_.reset();
            return future_.get();
        }
        drop();
        return read_(index);
    }

    // Waits for a read still running and forgets its item (the worker is idle afterwards).
    void drop()
    {
        if (!pending_) return;
        pending_.reset();
        future_.wait();
        future_ = {};
    }

private:
    bool ahead_;
    Read read_;
    std::optional<int> pending_;
    std::future<T> future_;
};

}  // namespace veltran
