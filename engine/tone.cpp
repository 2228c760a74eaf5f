// Tone curve that stretches or compresses the upper or the lower half of the tones.
#include <algorithm>
#include <cstdint>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

void tonestretch(const Image& src, Image& dst, int amount, std::uint8_t half)
{
    if (amount == 0) return;
    detail::requireSameShape(src, dst, "tonestretch");
    std::uint8_t curve[256];
    for (int v = 0; v < 256; ++v) {
        // C++ division truncates toward zero, as the curve requires for the dark half.
        const std::int64_t t = v + ((std::int64_t(v) - 127) * amount + 63) / 127;
        curve[v] = std::uint8_t(std::clamp<std::int64_t>(t, 0, 255));
    }
    // Which bytes change is decided by the target's byte, the new value by the source's;
    // with one picture that is the same byte. 127 belongs to neither half.
    const bool upper = half == 1;
    const std::size_t n = src.rowBytes();
    if (&src == &dst) {
        // In place the byte decides and gives the value alike: one table for both, and no
        // branch to mispredict on noisy pictures.
        std::uint8_t table[256];
        for (int v = 0; v < 256; ++v) table[v] = (upper ? v > 127 : v < 127) ? curve[v] : std::uint8_t(v);
        for (int y = 0; y < dst.height(); ++y) {
            std::uint8_t* d = dst.row(y);
            for (std::size_t i = 0; i < n; ++i) d[i] = table[d[i]];
        }
        return;
    }
    for (int y = 0; y < src.height(); ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint8_t* d = dst.row(y);
        if (upper) {
            for (std::size_t i = 0; i < n; ++i)
                if (d[i] > 127) d[i] = curve[s[i]];
        } else {
            for (std::size_t i = 0; i < n; ++i)
                if (d[i] < 127) d[i] = curve[s[i]];
        }
    }
}

}  // namespace veltran
