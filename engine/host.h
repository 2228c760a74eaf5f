// What the engine asks of the program that hosts it, without knowing any window toolkit:
// letting pending window events run (repaints, the Stop button) and reading the clock.
// The desktop program plugs in its event pump; tests and the command-line tool plug in
// their own (or nothing).
#pragma once

#include <chrono>
#include <functional>

namespace veltran {

// Local calendar time as the file-name time code needs it.
struct LocalTime {
    int day = 1;          // 1..31
    int hour = 0;         // 0..23
    int minute = 0;       // 0..59
    int second = 0;       // 0..59
    int millisecond = 0;  // 0..999
};

LocalTime localTimeNow();

struct Host {
    // Lets pending window events run; empty means there are none (headless).
    std::function<void()> process_events;
    // Reads the local clock; empty means the real clock.
    std::function<LocalTime()> local_time;
    // The progress window's `start` and `Ready` (see engine/progress.h); empty when headless.
    std::function<void()> progress_start;
    std::function<void()> progress_ready;
    // The event processing at the end of one step of a long operation: the only processing
    // that may advance the progress count, so extra processing inside a step (the time code,
    // a message) can never push the count past the run-away limit. Empty: process_events.
    std::function<void()> progress_step;

    void processEvents() const
    {
        if (process_events) process_events();
    }
    LocalTime now() const { return local_time ? local_time() : localTimeNow(); }
};

}  // namespace veltran
