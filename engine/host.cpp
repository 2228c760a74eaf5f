// The real local clock for the host seam.
#include "engine/host.h"

#include <ctime>

namespace veltran {

LocalTime localTimeNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return {tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms)};
}

}  // namespace veltran
