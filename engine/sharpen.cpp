// Unsharp mask: each byte is pushed away from (or, with a negative percent, toward) a 5×5
// blur whose taps lie radius pixels apart.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

namespace {

using Row = const std::uint8_t* __restrict;

// For bytes begin..end − 1 of a row: every 5×5 tap except the two left of the centre in its
// own row, plus the rounding term of the blur's division by 66 (at most 58·255 + 33, so it
// fits 16 bits). o is the tap distance in bytes.
void sumWithoutLeft(Row m2, Row m1, Row c0, Row p1, Row p2, std::uint16_t* __restrict out,
                    std::ptrdiff_t begin, std::ptrdiff_t end, std::ptrdiff_t o)
{
    for (std::ptrdiff_t i = begin; i < end; ++i)
        out[i - begin] = std::uint16_t(
            10 * c0[i] + 6 * (m1[i] + c0[i + o] + p1[i]) +
            4 * (m1[i - o] + m1[i + o] + p1[i - o] + p1[i + o]) + 2 * (m2[i] + c0[i + 2 * o] + p2[i]) +
            (m2[i - o] + m2[i + o] + m1[i - 2 * o] + m1[i + 2 * o] + p1[i - 2 * o] + p1[i + 2 * o] +
             p2[i - o] + p2[i + o]) +
            33);
}

// Adds the left taps read from the unchanged source row and writes the sharpened bytes.
void finishApart(const std::uint16_t* __restrict partial, Row c0, std::uint8_t* __restrict d,
                 std::ptrdiff_t begin, std::ptrdiff_t end, std::ptrdiff_t o, int k)
{
    for (std::ptrdiff_t i = begin; i < end; ++i) {
        const unsigned blur = (partial[i - begin] + 6u * c0[i - o] + 2u * c0[i - 2 * o]) / 66u;
        d[i] = detail::sharpenByte(c0[i], int(blur), k);
    }
}

// In place the left taps are bytes this loop has just written, so it runs byte by byte; the
// rounded quotient comes from a table by blur − centre to keep that chain short.
void finishInPlace(const std::uint16_t* __restrict partial, std::uint8_t* c0, std::ptrdiff_t begin,
                   std::ptrdiff_t end, std::ptrdiff_t o, const std::int16_t* quotient)
{
    for (std::ptrdiff_t i = begin; i < end; ++i) {
        const unsigned blur = (partial[i - begin] + 6u * c0[i - o] + 2u * c0[i - 2 * o]) / 66u;
        const int centre = c0[i];
        const int v = centre - quotient[int(blur) - centre];
        c0[i] = std::uint8_t(v > 254 ? 255 : v < 1 ? 0 : v);
    }
}

// Two rows at once: with taps two or more rows apart, neighbouring rows read neither each
// other nor each other's new bytes, so their chains of left taps can run side by side.
void finishInPlacePair(const std::uint16_t* __restrict partialA, std::uint8_t* a, const std::uint16_t* __restrict partialB,
                       std::uint8_t* b, std::ptrdiff_t begin, std::ptrdiff_t end, std::ptrdiff_t o,
                       const std::int16_t* quotient)
{
    for (std::ptrdiff_t i = begin; i < end; ++i) {
        const unsigned blurA = (partialA[i - begin] + 6u * a[i - o] + 2u * a[i - 2 * o]) / 66u;
        const unsigned blurB = (partialB[i - begin] + 6u * b[i - o] + 2u * b[i - 2 * o]) / 66u;
        const int centreA = a[i], centreB = b[i];
        const int va = centreA - quotient[int(blurA) - centreA], vb = centreB - quotient[int(blurB) - centreB];
        a[i] = std::uint8_t(va > 254 ? 255 : va < 1 ? 0 : va);
        b[i] = std::uint8_t(vb > 254 ? 255 : vb < 1 ? 0 : vb);
    }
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
    std::vector<std::uint16_t> partial(std::size_t(end - begin)), partial2(partial.size());
    std::int16_t quotients[511];
    for (int d = -255; d <= 255; ++d) quotients[d + 255] = std::int16_t(detail::sharpenQuotient(k * d));

    // Reads come from src; in place that means the rows above are already sharpened. The
    // current row is summed before it is touched, so only its left taps see new bytes.
    for (int y = margin; y < h - margin; ++y) {
        if (inPlace && r >= 2 && y + 1 < h - margin) {
            sumWithoutLeft(src.row(y - margin), src.row(y - r), src.row(y), src.row(y + r), src.row(y + margin),
                           partial.data(), begin, end, o);
            sumWithoutLeft(src.row(y + 1 - margin), src.row(y + 1 - r), src.row(y + 1), src.row(y + 1 + r),
                           src.row(y + 1 + margin), partial2.data(), begin, end, o);
            finishInPlacePair(partial.data(), dst.row(y), partial2.data(), dst.row(y + 1), begin, end, o, quotients + 255);
            ++y;
            continue;
        }
        const std::uint8_t* c0 = src.row(y);
        sumWithoutLeft(src.row(y - margin), src.row(y - r), c0, src.row(y + r), src.row(y + margin),
                       partial.data(), begin, end, o);
        if (inPlace)
            finishInPlace(partial.data(), dst.row(y), begin, end, o, quotients + 255);
        else
            finishApart(partial.data(), c0, dst.row(y), begin, end, o, k);
    }
}

}  // namespace veltran
