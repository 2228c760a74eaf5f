// Unsharp mask: each byte is pushed away from (or, with a negative percent, toward) a 5×5
// blur whose taps lie radius pixels apart.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

namespace {

// Every 5×5 tap except the two to the left of the centre in its own row, plus the rounding
// term of the blur's division by 66. o is the tap distance in bytes.
inline int blurWithoutLeft(const std::uint8_t* m2, const std::uint8_t* m1, const std::uint8_t* c0,
                           const std::uint8_t* p1, const std::uint8_t* p2, std::ptrdiff_t i,
                           std::ptrdiff_t o)
{
    return 10 * c0[i] + 6 * (m1[i] + c0[i + o] + p1[i]) +
           4 * (m1[i - o] + m1[i + o] + p1[i - o] + p1[i + o]) + 2 * (m2[i] + c0[i + 2 * o] + p2[i]) +
           (m2[i - o] + m2[i + o] + m1[i - 2 * o] + m1[i + 2 * o] + p1[i - 2 * o] + p1[i + 2 * o] +
            p2[i - o] + p2[i + o]) +
           33;
}

}  // namespace

void sharpen(const Image& src, Image& dst, std::uint8_t radius, int percent)
{
    const bool inPlace = &src == &dst;
    if (!inPlace) dst = src;
    if (percent == 0) return;
    const int r = std::clamp<int>(radius, 1, 10);
    // Beyond ±255·256 any nonzero difference already drives the byte to 0 or 255, so the
    // clamp changes no result and keeps the products inside 32 bits.
    const int k = int(std::clamp<std::int64_t>((std::int64_t(percent) * 255 + 50) / 100, -65280, 65280));

    const int w = src.width(), h = src.height(), bpp = src.bytesPerPixel();
    const int margin = 2 * r;
    if (w - 1 - margin < margin || h - 1 - margin < margin) return;
    const std::ptrdiff_t o = std::ptrdiff_t(r) * bpp;
    const std::ptrdiff_t begin = std::ptrdiff_t(margin) * bpp;
    const std::ptrdiff_t end = std::ptrdiff_t(w - margin) * bpp;

    if (!inPlace) {
        for (int y = margin; y < h - margin; ++y) {
            const std::uint8_t *m2 = src.row(y - margin), *m1 = src.row(y - r), *c0 = src.row(y),
                               *p1 = src.row(y + r), *p2 = src.row(y + margin);
            std::uint8_t* d = dst.row(y);
            for (std::ptrdiff_t i = begin; i < end; ++i) {
                const int blur = (blurWithoutLeft(m2, m1, c0, p1, p2, i, o) + 6 * c0[i - o] +
                                  2 * c0[i - 2 * o]) / 66;
                d[i] = detail::sharpenByte(c0[i], blur, k);
            }
        }
        return;
    }

    // In place the rows above are already sharpened, and so are the two left taps in the
    // current row once the pass has moved past them. Everything else is summed first in one
    // pass over the untouched row; the left taps follow byte by byte.
    std::vector<int> partial(std::size_t(end - begin));
    for (int y = margin; y < h - margin; ++y) {
        const std::uint8_t *m2 = dst.row(y - margin), *m1 = dst.row(y - r), *p1 = dst.row(y + r),
                           *p2 = dst.row(y + margin);
        std::uint8_t* c0 = dst.row(y);
        for (std::ptrdiff_t i = begin; i < end; ++i)
            partial[std::size_t(i - begin)] = blurWithoutLeft(m2, m1, c0, p1, p2, i, o);
        for (std::ptrdiff_t i = begin; i < end; ++i) {
            const int blur = (partial[std::size_t(i - begin)] + 6 * c0[i - o] + 2 * c0[i - 2 * o]) / 66;
            c0[i] = detail::sharpenByte(c0[i], blur, k);
        }
    }
}

}  // namespace veltran
