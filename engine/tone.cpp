// Tone curve that stretches or compresses the upper or the lower half of the tones.
#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

namespace {

std::array<std::uint8_t, 256> curveof(int amount)
{
    std::array<std::uint8_t, 256> curve{};
    for (int v = 0; v < 256; ++v) {
        // C++ division truncates toward zero, as the curve requires for the dark half.
        const std::int64_t t = v + ((std::int64_t(v) - 127) * amount + 63) / 127;
        curve[std::size_t(v)] = std::uint8_t(std::clamp<std::int64_t>(t, 0, 255));
    }
    return curve;
}

}  // namespace

std::array<std::uint8_t, 256> tonestretchtable(int amount, std::uint8_t half)
{
    const std::array<std::uint8_t, 256> curve = curveof(amount);
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = amount != 0 && (half == 1 ? v > 127 : v < 127) ? curve[std::size_t(v)] : std::uint8_t(v);
    return table;
}

void mapbytes(Image& image, const std::array<std::uint8_t, 256>& table)
{
    const std::size_t n = image.rowBytes();
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* d = image.row(y);
        for (std::size_t i = 0; i < n; ++i) d[i] = table[d[i]];
    }
}

void tonestretch(const Image& src, Image& dst, int amount, std::uint8_t half)
{
    if (amount == 0) return;
    detail::requireSameShape(src, dst, "tonestretch");
    // In place the byte decides and gives the value alike: one table for both, and no branch
    // to mispredict on noisy pictures.
    if (&src == &dst) {
        mapbytes(dst, tonestretchtable(amount, half));
        return;
    }
    const std::array<std::uint8_t, 256> curve = curveof(amount);
    // Which bytes change is decided by the target's byte, the new value by the source's;
    // with one picture that is the same byte. 127 belongs to neither half.
    const bool upper = half == 1;
    const std::size_t n = src.rowBytes();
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
