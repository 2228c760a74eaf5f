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

// The same without the taps of the row r above (m1), for a pair whose row above is still
// being written when its sums are made.
VELTRAN_ROW_CLONES
void sumWithoutLeftOrAbove(Row m2, Row c0, Row p1, Row p2, std::uint16_t* __restrict out, std::ptrdiff_t begin,
                           std::ptrdiff_t end, std::ptrdiff_t o)
{
    for (std::ptrdiff_t i = begin; i < end; ++i)
        out[i - begin] = std::uint16_t(10 * c0[i] + 6 * (c0[i + o] + p1[i]) + 4 * (p1[i - o] + p1[i + o]) +
                                       2 * (m2[i] + c0[i + 2 * o] + p2[i]) +
                                       (m2[i - o] + m2[i + o] + p1[i - 2 * o] + p1[i + 2 * o] + p2[i - o] + p2[i + o]) + 33);
}

// Adds the taps of the row r above to the sums of bytes from..end − 1 (sums from `begin`).
void addAbove(Row m1, std::uint16_t* __restrict out, std::ptrdiff_t begin, std::ptrdiff_t from, std::ptrdiff_t end,
              std::ptrdiff_t o)
{
    for (std::ptrdiff_t i = from; i < end; ++i)
        out[i - begin] = std::uint16_t(out[i - begin] + 6 * m1[i] + 4 * (m1[i - o] + m1[i + o]) + m1[i - 2 * o] + m1[i + 2 * o]);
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
// they were and are written back unchanged.
struct StepConstants {
    __m256i dLimit, kLanes, cap, half, by66, by255, kSign, zero, top, inStep;
};

VELTRAN_SHARPEN_KERNEL void stepconstants(int k, std::ptrdiff_t o, StepConstants& c)
{
    const int kAbs = k < 0 ? -k : k;
    // |d| beyond this makes |k·d| exceed the cap (|d| is at most 255).
    c.dLimit = _mm256_set1_epi16(std::int16_t(std::min(65280 / kAbs, 255)));
    c.kLanes = _mm256_set1_epi16(std::int16_t(std::uint16_t(kAbs)));
    c.cap = _mm256_set1_epi16(std::int16_t(std::uint16_t(65280)));
    c.half = _mm256_set1_epi16(127);
    c.by66 = _mm256_set1_epi16(993);
    c.by255 = _mm256_set1_epi16(std::int16_t(std::uint16_t(0x8081)));
    // The sign of the quotient is that of k·d; with k negative, d's sign turns.
    c.kSign = _mm256_set1_epi16(k < 0 ? -1 : 1);
    c.zero = _mm256_setzero_si256();
    c.top = _mm256_set1_epi16(255);
    alignas(32) std::int16_t used[16];
    for (int l = 0; l < 16; ++l) used[l] = std::int16_t((l % 8) < o ? -1 : 0);
    c.inStep = _mm256_load_si256(reinterpret_cast<const __m256i*>(used));
}

// A row pair on its way through the vector steps. With `aboveA` and `aboveB` set, the partial
// sums leave out the taps of the rows r above, which another pair is still writing: they
// come in step by step through a window of five columns of taps.
struct PairSteps {
    std::uint8_t *a = nullptr, *b = nullptr;
    const std::uint8_t *aboveA = nullptr, *aboveB = nullptr;
    std::uint16_t *partialA = nullptr, *partialB = nullptr;
    std::ptrdiff_t begin = 0, end = 0, o = 0, i = 0;
    __m256i left, farther, centre, window[4];

    bool done() const { return i + o > end; }
};

// Sets up rows a and b (with their partial sums from byte `begin`; the rows above, or null)
// at their first step.
VELTRAN_SHARPEN_KERNEL void startsteps(PairSteps& p, std::uint8_t* a, std::uint8_t* b, std::uint16_t* partialA,
                                       std::uint16_t* partialB, const std::uint8_t* aboveA, const std::uint8_t* aboveB,
                                       std::ptrdiff_t begin, std::ptrdiff_t end, std::ptrdiff_t o)
{
    p.a = a;
    p.b = b;
    p.partialA = partialA;
    p.partialB = partialB;
    p.aboveA = aboveA;
    p.aboveB = aboveB;
    p.begin = begin;
    p.end = end;
    p.o = o;
    const std::ptrdiff_t i = begin;
    p.i = i;
    p.left = bytes(p.a + i - o, p.b + i - o);
    p.farther = bytes(p.a + i - 2 * o, p.b + i - 2 * o);
    p.centre = bytes(p.a + i, p.b + i);
    if (p.aboveA)
        for (int t = 0; t < 4; ++t) p.window[t] = bytes(p.aboveA + i + (t - 2) * o, p.aboveB + i + (t - 2) * o);
}

VELTRAN_SHARPEN_KERNEL inline void step(PairSteps& p, const StepConstants& c)
{
    const std::ptrdiff_t o = p.o, i = p.i;
    std::uint8_t *a = p.a, *b = p.b;
    // Each step's bytes are read before the step ahead of it writes its eight (from o = 4 on,
    // the writes before that end short of them): a read that overlaps a write still in flight
    // would wait for it.
    const __m256i nextCentre = bytes(a + i + o, b + i + o);
    __m256i partial = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p.partialB + (i - p.begin)),
                                          reinterpret_cast<const __m128i*>(p.partialA + (i - p.begin)));
    if (p.aboveA) {
        const __m256i far = bytes(p.aboveA + i + 2 * o, p.aboveB + i + 2 * o);
        const __m256i* w = p.window;
        const __m256i six = _mm256_add_epi16(_mm256_slli_epi16(w[2], 2), _mm256_slli_epi16(w[2], 1));
        const __m256i four = _mm256_slli_epi16(_mm256_add_epi16(w[1], w[3]), 2);
        partial = _mm256_add_epi16(partial, _mm256_add_epi16(_mm256_add_epi16(six, four), _mm256_add_epi16(w[0], far)));
        p.window[0] = w[1];
        p.window[1] = w[2];
        p.window[2] = w[3];
        p.window[3] = far;
    }
    const __m256i left = p.left, centre = p.centre;
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(partial, _mm256_slli_epi16(p.farther, 1)),
                                         _mm256_add_epi16(_mm256_slli_epi16(left, 2), _mm256_slli_epi16(left, 1)));
    const __m256i blur = _mm256_mulhi_epu16(sum, c.by66);
    const __m256i d = _mm256_sub_epi16(blur, centre);
    const __m256i size = _mm256_abs_epi16(d);
    const __m256i product = _mm256_blendv_epi8(_mm256_mullo_epi16(size, c.kLanes), c.cap, _mm256_cmpgt_epi16(size, c.dLimit));
    const __m256i quotient = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(product, c.half), c.by255), 7);
    const __m256i v = _mm256_sub_epi16(centre, _mm256_sign_epi16(quotient, _mm256_sign_epi16(d, c.kSign)));
    p.farther = left;
    p.left = _mm256_min_epi16(_mm256_max_epi16(v, c.zero), c.top);
    const __m256i kept = _mm256_blendv_epi8(centre, p.left, c.inStep);
    const __m256i packed = _mm256_packus_epi16(kept, kept);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(a + i), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b + i), _mm256_extracti128_si256(packed, 1));
    p.centre = nextCentre;
    p.i = i + o;
}

// One pair through all its vector steps; returns the byte where the scalar loop goes on.
VELTRAN_SHARPEN_KERNEL std::ptrdiff_t finishInPlacePairWide(std::uint16_t* partialA, std::uint8_t* a, std::uint16_t* partialB,
                                                             std::uint8_t* b, std::ptrdiff_t begin, std::ptrdiff_t end,
                                                             std::ptrdiff_t o, int k)
{
    StepConstants c;
    stepconstants(k, o, c);
    PairSteps p;
    startsteps(p, a, b, partialA, partialB, nullptr, nullptr, begin, end, o);
    while (!p.done()) step(p, c);
    return p.i;
}

// Two pairs at once, each steps behind the other. Pair n + 1 reads the new bytes of pair n
// (its rows r above lie there, or higher) up to 2o + 7 bytes right of its own step, which
// pair n wrote while at least 4 steps ahead; the rest of its sums come from rows finished
// before it starts (2r and more above) or not yet begun (its own and those below). The
// pairs take turns in one loop, so their chains of left taps overlap in time.
VELTRAN_SHARPEN_KERNEL void pairsInPlaceWide(Image& img, int margin, int r, std::ptrdiff_t begin, std::ptrdiff_t end,
                                             std::ptrdiff_t o, int k, int pairs, const std::int16_t* quotient)
{
    StepConstants c;
    stepconstants(k, o, c);
    const std::size_t size = std::size_t(end - begin) + 8;
    std::vector<std::uint16_t> sums(4 * size);
    PairSteps chain[2];
    const std::ptrdiff_t steps = (end - begin) / o;
    int next = 0;
    const auto start = [&](int which) {
        const int y = margin + 2 * next++;
        PairSteps& p = chain[which];
        std::uint16_t* partialA = sums.data() + 2 * std::size_t(which) * size;
        std::uint16_t* partialB = partialA + size;
        sumWithoutLeftOrAbove(img.row(y - 2 * r), img.row(y), img.row(y + r), img.row(y + 2 * r), partialA, begin, end, o);
        sumWithoutLeftOrAbove(img.row(y + 1 - 2 * r), img.row(y + 1), img.row(y + 1 + r), img.row(y + 1 + 2 * r), partialB,
                              begin, end, o);
        startsteps(p, img.row(y), img.row(y + 1), partialA, partialB, img.row(y - r), img.row(y + 1 - r), begin, end, o);
    };
    // The bytes past the last whole step, with the taps above added to their sums.
    const auto finish = [&](PairSteps& p) {
        addAbove(p.aboveA, p.partialA, begin, p.i, end, o);
        addAbove(p.aboveB, p.partialB, begin, p.i, end, o);
        finishInPlacePair(p.partialA + (p.i - begin), p.a, p.partialB + (p.i - begin), p.b, p.i, end, o, quotient);
    };
    bool running[2] = {true, false};
    start(0);
    // The second pair starts half a row behind: each pair is then at least 4 steps behind the
    // one above it, whichever of the two that is.
    for (std::ptrdiff_t s = 0; s < steps / 2; ++s) step(chain[0], c);
    if (next < pairs) {
        start(1);
        running[1] = true;
    }
    while (running[0] || running[1])
        for (int which = 0; which < 2; ++which) {
            if (!running[which]) continue;
            PairSteps& p = chain[which];
            step(p, c);
            if (!p.done()) continue;
            finish(p);
            if (next < pairs)
                start(which);
            else
                running[which] = false;
        }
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
    int first = margin;
#if VELTRAN_SHARPEN_WIDE
    // Two pairs of rows at a time need at least two pairs and 8 steps a row.
    const int pairs = (h - 2 * margin) / 2;
    if (inPlace && r >= 2 && wide && pairs >= 2 && (end - begin) / o >= 8) {
        pairsInPlaceWide(dst, margin, r, begin, end, o, k, pairs, quotients + 255);
        first = margin + 2 * pairs;
    }
#endif
    for (int y = first; y < h - margin; ++y) {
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
