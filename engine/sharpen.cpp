// Unsharp mask: each byte is pushed away from (or, with a negative percent, toward) a 5×5
// blur whose taps lie radius pixels apart.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"
#include "engine/row_clones.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#include <immintrin.h>
#define VELTRAN_SHARPEN_WIDE 1
#define VELTRAN_SHARPEN_KERNEL __attribute__((target("avx2")))
#else
#define VELTRAN_SHARPEN_WIDE 0
#endif

namespace veltran {

namespace {

using Row = const std::uint8_t* __restrict;

// For bytes begin..end − 1 of a row: every 5×5 tap except the two left of the centre in its
// own row, plus the rounding term of the blur's division by 66 (at most 58·255 + 33, so it
// fits 16 bits). o is the tap distance in bytes.
VELTRAN_ROW_CLONES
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

#if VELTRAN_SHARPEN_WIDE
// Eight bytes from each of two rows, widened to the sixteen-bit lanes of the two halves.
VELTRAN_SHARPEN_KERNEL inline __m256i bytes(const std::uint8_t* low, const std::uint8_t* high)
{
    std::uint64_t l, h;
    std::memcpy(&l, low, 8);
    std::memcpy(&h, high, 8);
    return _mm256_cvtepu8_epi16(_mm_set_epi64x(std::int64_t(h), std::int64_t(l)));
}

// finishInPlacePair in vector lanes. In place, byte i waits for bytes i − o and i − 2o only, so
// the o bytes of one step (o from 4 to 8) are independent: row a's take the low half of a
// vector, row b's the high one, sixteen-bit lanes each. Every step is the scalar rule:
// blur = (partial + 6·left + 2·farther left) div 66 as the high half of the product with 993
// (exact up to 16863, beyond the largest sum); the quotient round(min(|k·d|, 65280) / 255)
// as (min(..) + 127) div 255, the high half of the product with 0x8081 shifted by 7 (exact
// for every sixteen-bit value); the result clamped to 0..255. Lanes past o carry the bytes as
// they were and are written back unchanged. Returns the byte where the scalar loop goes on.
VELTRAN_SHARPEN_KERNEL std::ptrdiff_t finishInPlacePairWide(const std::uint16_t* partialA, std::uint8_t* a,
                                                             const std::uint16_t* partialB, std::uint8_t* b,
                                                             std::ptrdiff_t begin, std::ptrdiff_t end, std::ptrdiff_t o, int k)
{
    const int kAbs = k < 0 ? -k : k;
    // |d| beyond this makes |k·d| exceed the cap (|d| is at most 255).
    const __m256i dLimit = _mm256_set1_epi16(std::int16_t(std::min(65280 / kAbs, 255)));
    const __m256i kLanes = _mm256_set1_epi16(std::int16_t(std::uint16_t(kAbs)));
    const __m256i cap = _mm256_set1_epi16(std::int16_t(std::uint16_t(65280)));
    const __m256i half = _mm256_set1_epi16(127), by66 = _mm256_set1_epi16(993);
    const __m256i by255 = _mm256_set1_epi16(std::int16_t(std::uint16_t(0x8081)));
    // The sign of the quotient is that of k·d; with k negative, d's sign turns.
    const __m256i kSign = _mm256_set1_epi16(k < 0 ? -1 : 1);
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(255);
    alignas(32) std::int16_t used[16];
    for (int l = 0; l < 16; ++l) used[l] = std::int16_t((l % 8) < o ? -1 : 0);
    const __m256i inStep = _mm256_load_si256(reinterpret_cast<const __m256i*>(used));

    __m256i left = bytes(a + begin - o, b + begin - o), farther = bytes(a + begin - 2 * o, b + begin - 2 * o);
    // Each step's bytes are read before the step ahead of it writes its eight (from o = 4 on,
    // the writes before that end short of them): a read that overlaps a write still in flight
    // would wait for it.
    __m256i centre = bytes(a + begin, b + begin);
    std::ptrdiff_t i = begin;
    for (; i + o <= end; i += o) {
        const __m256i nextCentre = bytes(a + i + o, b + i + o);
        const __m256i partial = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(partialB + (i - begin)),
                                                    reinterpret_cast<const __m128i*>(partialA + (i - begin)));
        const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(partial, _mm256_slli_epi16(farther, 1)),
                                             _mm256_add_epi16(_mm256_slli_epi16(left, 2), _mm256_slli_epi16(left, 1)));
        const __m256i blur = _mm256_mulhi_epu16(sum, by66);
        const __m256i d = _mm256_sub_epi16(blur, centre);
        const __m256i size = _mm256_abs_epi16(d);
        const __m256i product = _mm256_blendv_epi8(_mm256_mullo_epi16(size, kLanes), cap, _mm256_cmpgt_epi16(size, dLimit));
        const __m256i quotient = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(product, half), by255), 7);
        const __m256i v = _mm256_sub_epi16(centre, _mm256_sign_epi16(quotient, _mm256_sign_epi16(d, kSign)));
        farther = left;
        left = _mm256_min_epi16(_mm256_max_epi16(v, zero), top);
        const __m256i kept = _mm256_blendv_epi8(centre, left, inStep);
        const __m256i packed = _mm256_packus_epi16(kept, kept);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(a + i), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(b + i), _mm256_extracti128_si256(packed, 1));
        centre = nextCentre;
    }
    return i;
}
#endif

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
    // Eight spare sums for the vector steps' reads past the last one.
    std::vector<std::uint16_t> partial(std::size_t(end - begin) + 8), partial2(partial.size());
    std::int16_t quotients[511];
    for (int d = -255; d <= 255; ++d) quotients[d + 255] = std::int16_t(detail::sharpenQuotient(k * d));

#if VELTRAN_SHARPEN_WIDE
    // The vector steps read and write eight bytes from each step's first, and read the next
    // step's: within the row for o of 4 or more (the right margin is 2o bytes).
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const bool wide = avx2 && o >= 4 && o <= 8;
#endif
    // Reads come from src; in place that means the rows above are already sharpened. The
    // current row is summed before it is touched, so only its left taps see new bytes.
    for (int y = margin; y < h - margin; ++y) {
        if (inPlace && r >= 2 && y + 1 < h - margin) {
            sumWithoutLeft(src.row(y - margin), src.row(y - r), src.row(y), src.row(y + r), src.row(y + margin),
                           partial.data(), begin, end, o);
            sumWithoutLeft(src.row(y + 1 - margin), src.row(y + 1 - r), src.row(y + 1), src.row(y + 1 + r),
                           src.row(y + 1 + margin), partial2.data(), begin, end, o);
            std::ptrdiff_t from = begin;
#if VELTRAN_SHARPEN_WIDE
            if (wide) from = finishInPlacePairWide(partial.data(), dst.row(y), partial2.data(), dst.row(y + 1), begin, end, o, k);
#endif
            finishInPlacePair(partial.data() + (from - begin), dst.row(y), partial2.data() + (from - begin), dst.row(y + 1), from,
                              end, o, quotients + 255);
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
