// The five-character time code that can lead the names of generated files.
#include <algorithm>

#include "engine/pixgraph.h"

namespace veltran {

namespace {

// 0..61 as one of 0–9, A–Z, a–z.
char codeChar(int v)
{
    v = std::clamp(v, 0, 61);
    if (v < 10) return char('0' + v);
    if (v < 36) return char('A' + v - 10);
    return char('a' + v - 36);
}

}  // namespace

std::string timecode(const Host& host)
{
    host.processEvents();
    const LocalTime t = host.now();
    const int sixtyFirsts = t.millisecond * 61 / 999;
    return {codeChar(t.day), codeChar(t.hour), codeChar(t.minute), codeChar(t.second),
            codeChar(sixtyFirsts)};
}

}  // namespace veltran
