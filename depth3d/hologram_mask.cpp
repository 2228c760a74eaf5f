// The hologram's per-frame masks: how sharp (or how close to a target colour) each pixel's
// surroundings are, despeckled. Every pass is a plain row loop the compiler vectorises; the
// arithmetic is the integer rule of each step, carried in single-precision lanes wherever
// every value involved is a whole number below 2^24 (so each sum and product is exact).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "depth3d/hologram.h"
#include "engine/row_clones.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#include <immintrin.h>
#define VELTRAN_HOLO_KERNELS 1
#define VELTRAN_HOLO_KERNEL __attribute__((target("avx2")))
#else
#define VELTRAN_HOLO_KERNELS 0
#endif

// The row loops here keep the AVX2 build only: with the AVX-512 one the mask took longer.

namespace veltran {

namespace {

// n div d for 0 ≤ n ≤ 255·d and d ≤ 4000: (n + ½)/d lies at least ½/d away from the whole
// numbers around it, and single precision errs by less than 256 · 2^-22 below 256.
inline int quotient(float n, float reciprocal) { return int((n + 0.5f) * reciprocal); }
constexpr int kLargestFloatDivisor = 4000;

// n div d for 0 ≤ n ≤ largest ≤ 65535 in sixteen-bit lanes: the high half of n · m shifted
// right, with m and the shift found for d and checked against every n up to largest.
struct Divider16 {
    std::uint16_t m = 0;
    int shift = 0;
    bool found = false;
};

Divider16 divider16(int d, int largest)
{
    for (int shift = 0; shift < 16; ++shift) {
        const std::uint64_t m = ((std::uint64_t(1) << (16 + shift)) + std::uint64_t(d) - 1) / std::uint64_t(d);
        if (m > 0xFFFF) break;
        bool exact = true;
        for (int n = 0; n <= largest && exact; ++n) exact = int(((std::uint32_t(n) * std::uint32_t(m)) >> 16) >> shift) == n / d;
        if (exact) return {std::uint16_t(m), shift, true};
    }
    return {};
}

VELTRAN_ROW_CLONES_AVX2
void greyrow(const std::uint8_t* __restrict src, int w, std::uint8_t* __restrict g)
{
    for (int x = 0; x < w; ++x)
        g[x] = std::uint8_t((28 * src[3 * x] + 150 * src[3 * x + 1] + 77 * src[3 * x + 2]) >> 8);
}

// The three bytes of every column of three rows, summed.
VELTRAN_ROW_CLONES_AVX2
void columnsums(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid, const std::uint8_t* __restrict down,
                int w, std::uint16_t* __restrict out)
{
    for (int x = 0; x < w; ++x) out[x] = std::uint16_t(up[x] + mid[x] + down[x]);
}

// The smoothing from the rows' column sums: the eight neighbours are the 3 × 3 block less the
// centre, so the weighted sum is the block plus c3 − 1 centres.
VELTRAN_ROW_CLONES_AVX2
void smoothrow(const std::uint16_t* __restrict columns, const std::uint8_t* __restrict mid, int w, int c3,
               std::uint8_t* __restrict out)
{
    const float reciprocal = 1.0f / float(c3 + 8), centre = float(c3 - 1);
    for (int x = 1; x <= w - 2; ++x) {
        const int block = columns[x - 1] + columns[x] + columns[x + 1];
        out[x] = std::uint8_t(quotient(float(block) + centre * float(mid[x]), reciprocal));
    }
}

// `holocontrast` of a row, x from `from` to `to`. The twelve squares are at most 1020², their
// sum below 2^22, so single precision holds every step exactly; l = sum div 24 comes from
// (sum + ½)/24, which lies at least 1/48 from a whole number.
VELTRAN_ROW_CLONES_AVX2
void contrastrow(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
                 const std::uint8_t* __restrict down, int r, int from, int to, std::uint8_t* __restrict out)
{
    for (int x = from; x <= to; ++x) {
        const float a1 = up[x - r], a2 = up[x], a3 = up[x + r];
        const float b1 = mid[x - r], b2 = mid[x], b3 = mid[x + r];
        const float c1 = down[x - r], c2 = down[x], c3 = down[x + r];
        const float l = float(int((a1 + a3 + c1 + c3 + 12 * b2 + 2 * (a2 + c2 + b1 + b3) + 0.5f) * (1.0f / 24)));
        // With every sample taken less l, the twelve squares are those of the corners, of
        // the two diagonal pairs, and four times those of the edges and the two edge pairs.
        const float f1 = a1 - l, f2 = a3 - l, f3 = c1 - l, f4 = c3 - l;
        const float p = a2 - l, q = c2 - l, u = b1 - l, v = b3 - l;
        const float outer = (f1 + f4) * (f1 + f4) + (f2 + f3) * (f2 + f3) + f1 * f1 + f2 * f2 + f3 * f3 + f4 * f4;
        const float inner = (p + q) * (p + q) + (u + v) * (u + v) + p * p + q * q + u * u + v * v;
        out[x] = std::uint8_t(holocontrastofsum(outer + 4 * inner));
    }
}

#if VELTRAN_HOLO_KERNELS
// The same, sixteen pixels at a time in sixteen-bit lanes: l = sum div 24 as the high half
// of sum · 2731 (exact for sums up to 6120 = 24 · 255), the samples less l, and each pair of
// squares summed into 32 bits by one multiply-add of the pair's interleaved lanes. The value
// of each sum then follows holocontrastofsum in single precision.
VELTRAN_HOLO_KERNEL inline __m256i widen(const std::uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// x² + y² of each lane pair, in two halves of eight 32-bit lanes (lanes 0–3 and 8–11, then
// 4–7 and 12–15).
VELTRAN_HOLO_KERNEL inline void squares(__m256i x, __m256i y, __m256i& low, __m256i& high)
{
    const __m256i l = _mm256_unpacklo_epi16(x, y), h = _mm256_unpackhi_epi16(x, y);
    low = _mm256_add_epi32(low, _mm256_madd_epi16(l, l));
    high = _mm256_add_epi32(high, _mm256_madd_epi16(h, h));
}

VELTRAN_HOLO_KERNEL inline __m256i contrastofsums(__m256i sums)
{
    const __m256 sum = _mm256_cvtepi32_ps(sums), half = _mm256_set1_ps(0.5f);
    const __m256 k = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_sqrt_ps(sum), half)));
    const __m256 low = _mm256_cmp_ps(sum, _mm256_set1_ps(16128.0f), _CMP_LE_OQ);
    // Most of a picture is calm: eight low sums need no second root, the slowest step here.
    if (_mm256_movemask_ps(low) == 0xFF) return _mm256_cvttps_epi32(k);
    const __m256 j = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_sqrt_ps(k), half)));
    const __m256 high = _mm256_min_ps(_mm256_set1_ps(255.0f), _mm256_add_ps(_mm256_mul_ps(j, _mm256_set1_ps(8.0f)), _mm256_set1_ps(38.0f)));
    return _mm256_cvttps_epi32(_mm256_blendv_ps(high, k, low));
}

VELTRAN_HOLO_KERNEL void contrastrowwide(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, int r,
                                         int from, int to, std::uint8_t* out)
{
    const __m256i third = _mm256_set1_epi16(2731);
    int x = from;
    for (; x + 15 <= to; x += 16) {
        const __m256i a1 = widen(up + x - r), a2 = widen(up + x), a3 = widen(up + x + r);
        const __m256i b1 = widen(mid + x - r), b2 = widen(mid + x), b3 = widen(mid + x + r);
        const __m256i c1 = widen(down + x - r), c2 = widen(down + x), c3 = widen(down + x + r);
        const __m256i corners = _mm256_add_epi16(_mm256_add_epi16(a1, a3), _mm256_add_epi16(c1, c3));
        const __m256i edges = _mm256_add_epi16(_mm256_add_epi16(a2, c2), _mm256_add_epi16(b1, b3));
        const __m256i centre = _mm256_add_epi16(_mm256_slli_epi16(b2, 3), _mm256_slli_epi16(b2, 2));
        const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(corners, centre), _mm256_slli_epi16(edges, 1));
        const __m256i l = _mm256_mulhi_epu16(sum, third);
        const __m256i f1 = _mm256_sub_epi16(a1, l), f2 = _mm256_sub_epi16(a3, l), f3 = _mm256_sub_epi16(c1, l),
                      f4 = _mm256_sub_epi16(c3, l);
        const __m256i p = _mm256_sub_epi16(a2, l), q = _mm256_sub_epi16(c2, l), u = _mm256_sub_epi16(b1, l),
                      v = _mm256_sub_epi16(b3, l);
        __m256i outerLow = _mm256_setzero_si256(), outerHigh = _mm256_setzero_si256();
        squares(_mm256_add_epi16(f1, f4), _mm256_add_epi16(f2, f3), outerLow, outerHigh);
        squares(f1, f2, outerLow, outerHigh);
        squares(f3, f4, outerLow, outerHigh);
        __m256i innerLow = _mm256_setzero_si256(), innerHigh = _mm256_setzero_si256();
        squares(_mm256_add_epi16(p, q), _mm256_add_epi16(u, v), innerLow, innerHigh);
        squares(p, q, innerLow, innerHigh);
        squares(u, v, innerLow, innerHigh);
        const __m256i low = contrastofsums(_mm256_add_epi32(outerLow, _mm256_slli_epi32(innerLow, 2)));
        const __m256i high = contrastofsums(_mm256_add_epi32(outerHigh, _mm256_slli_epi32(innerHigh, 2)));
        // Packing the halves puts the sixteen values back in their order.
        const __m256i words = _mm256_packus_epi32(low, high);
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), bytes);
    }
    if (x <= to) contrastrow(up, mid, down, r, x, to, out);
}

bool widekernels() { return __builtin_cpu_supports("avx2"); }
#endif

void contrastof(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, int r, int from, int to,
                std::uint8_t* out)
{
#if VELTRAN_HOLO_KERNELS
    static const bool wide = widekernels();
    if (wide) {
        contrastrowwide(up, mid, down, r, from, to, out);
        return;
    }
#endif
    contrastrow(up, mid, down, r, from, to, out);
}

// The mask's 17 taps grouped by column: the columns 2r apart take A, those r apart B, the
// centre column C, each a sum over the five rows. In sixteen-bit lanes where every sum fits
// them, else in 32-bit ones.
template <class Sum>
VELTRAN_ROW_CLONES_AVX2 void maskcolumns(const std::uint8_t* __restrict t2, const std::uint8_t* __restrict t1,
                                    const std::uint8_t* __restrict m0, const std::uint8_t* __restrict b1,
                                    const std::uint8_t* __restrict b2, int w, int c5, Sum* __restrict A,
                                    Sum* __restrict B, Sum* __restrict C)
{
    const Sum centreWeight = Sum(c5);
    for (int x = 0; x < w; ++x) {
        const Sum outer = Sum(t2[x] + b2[x]), inner = Sum(t1[x] + b1[x]), centre = m0[x];
        A[x] = Sum(2 * outer + 3 * centre);
        B[x] = Sum(4 * inner + 6 * centre);
        C[x] = Sum(3 * outer + 6 * inner + centreWeight * centre);
    }
}

VELTRAN_ROW_CLONES_AVX2
void maskrow(const std::int32_t* __restrict A, const std::int32_t* __restrict B, const std::int32_t* __restrict C, int r,
             int from, int to, float reciprocal, std::uint8_t* __restrict out)
{
    for (int x = from; x <= to; ++x)
        out[x] = std::uint8_t(quotient(float(A[x - 2 * r] + A[x + 2 * r] + B[x - r] + B[x + r] + C[x]), reciprocal));
}

VELTRAN_ROW_CLONES_AVX2
void maskrow16(const std::uint16_t* __restrict A, const std::uint16_t* __restrict B, const std::uint16_t* __restrict C,
               int r, int from, int to, std::uint16_t m, int shift, std::uint8_t* __restrict out)
{
    for (int x = from; x <= to; ++x) {
        const std::uint16_t sum = std::uint16_t(A[x - 2 * r] + A[x + 2 * r] + B[x - r] + B[x + r] + C[x]);
        out[x] = std::uint8_t(std::uint16_t((std::uint32_t(sum) * m) >> 16) >> shift);
    }
}

void maskrowexact(const std::int32_t* A, const std::int32_t* B, const std::int32_t* C, int r, int from, int to, int d,
                  std::uint8_t* out)
{
    for (int x = from; x <= to; ++x) out[x] = std::uint8_t((A[x - 2 * r] + A[x + 2 * r] + B[x - r] + B[x + r] + C[x]) / d);
}

// The despeckling of the pixel primitives on a picture whose green and red bytes are 0: a
// pixel more than `threshold` from its 3 × 3 mean (rounded as there) becomes the median of
// its nine values. Equal values are equal pixels here, so the median is the fifth value. It
// comes from the block's three columns sorted: the middle one of the largest of their
// smallest values, the middle of their middle ones and the smallest of their largest.
// First each column's three values sorted, and their sum.
VELTRAN_ROW_CLONES_AVX2
void sortcolumns(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid, const std::uint8_t* __restrict down,
                 int w, std::uint8_t* __restrict low, std::uint8_t* __restrict middle, std::uint8_t* __restrict high,
                 std::uint16_t* __restrict sum)
{
    for (int x = 0; x < w; ++x) {
        const std::uint8_t a = up[x], b = mid[x], c = down[x];
        const std::uint8_t l = std::min(a, b), h = std::max(a, b);
        const std::uint8_t t = std::max(l, c);
        low[x] = std::min(l, c);
        middle[x] = std::min(h, t);
        high[x] = std::max(h, t);
        sum[x] = std::uint16_t(a + b + c);
    }
}

inline std::uint8_t median3(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

VELTRAN_ROW_CLONES_AVX2
void despecklerow(const std::uint8_t* __restrict low, const std::uint8_t* __restrict middle,
                  const std::uint8_t* __restrict high, const std::uint16_t* __restrict sum,
                  const std::uint8_t* __restrict mid, int w, int threshold, std::uint8_t* __restrict out)
{
    // d div 3 + 1 > threshold, for d ≥ 0 and threshold ≥ 1: d ≥ 3 · threshold.
    const std::uint16_t least = std::uint16_t(3 * std::max(1, threshold));
    for (int x = 1; x <= w - 2; ++x) {
        const std::uint8_t lows = std::max(low[x - 1], std::max(low[x], low[x + 1]));
        const std::uint8_t highs = std::min(high[x - 1], std::min(high[x], high[x + 1]));
        const std::uint8_t median = median3(lows, median3(middle[x - 1], middle[x], middle[x + 1]), highs);
        // Sixteen bits hold every step: the sum is at most 2295.
        const std::uint16_t mean = std::uint16_t((sum[x - 1] + sum[x] + sum[x + 1] + 4) / 9);
        const std::uint16_t centre = mid[x];
        const std::uint16_t d = std::uint16_t(std::max(centre, mean) - std::min(centre, mean));
        out[x] = d >= least ? median : mid[x];
    }
}

// The mask of the colour mode: closeness of each 3 × 3 block to the target colour, from the
// per-pixel distances summed over three rows.
VELTRAN_ROW_CLONES_AVX2
void colourdistances(const std::uint8_t* __restrict src, int w, int tb, int tg, int tr, std::int32_t* __restrict all,
                     std::int32_t* __restrict red)
{
    for (int x = 0; x < w; ++x) {
        const int dr = std::abs(src[3 * x + 2] - tr);
        all[x] = std::abs(src[3 * x] - tb) + std::abs(src[3 * x + 1] - tg) + dr;
        red[x] = dr;
    }
}

void colourmask(const Image& frame, Image::Bgr target, Image& mask, HoloMaskPlanes& planes)
{
    const int w = frame.width(), h = frame.height();
    if (w < 3 || h < 3) return;
    auto& d = planes.columns;
    d.resize(7 * std::size_t(w));
    std::int32_t* all[3] = {d.data(), d.data() + w, d.data() + 2 * std::size_t(w)};
    std::int32_t* red[3] = {d.data() + 3 * std::size_t(w), d.data() + 4 * std::size_t(w), d.data() + 5 * std::size_t(w)};
    std::int32_t* column = d.data() + 6 * std::size_t(w);
    for (int k = 0; k < 2; ++k) colourdistances(frame.row(k), w, target.b, target.g, target.r, all[k], red[k]);
    for (int y = 1; y <= h - 2; ++y) {
        colourdistances(frame.row(y + 1), w, target.b, target.g, target.r, all[2], red[2]);
        for (int x = 0; x < w; ++x) column[x] = all[0][x] + all[1][x] + all[2][x];
        // The centre's red difference counts eight times: seven more than in the block sum.
        std::uint8_t* out = mask.row(y);
        for (int x = 1; x <= w - 2; ++x)
            out[x] = std::uint8_t(255 - (column[x - 1] + column[x] + column[x + 1] + 7 * red[1][x] + 24) / 48);
        std::rotate(all, all + 1, all + 3);
        std::rotate(red, red + 1, red + 3);
    }
}

// Zeroes a plane outside rows first..last and columns from..to: the part no pass computes.
void zeroframe(Image& plane, int first, int last, int from, int to)
{
    const int w = plane.width(), h = plane.height();
    if (first > last || from > to) {
        plane.fillBytes(0);
        return;
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = plane.row(y);
        if (y < first || y > last) {
            std::fill_n(row, w, std::uint8_t(0));
        } else {
            std::fill_n(row, from, std::uint8_t(0));
            std::fill_n(row + to + 1, w - 1 - to, std::uint8_t(0));
        }
    }
}

}  // namespace

int holocontrast(const Image& S, int x, int y, int r, const SqrtTable& roots)
{
    const auto at = [&S](int px, int py) { return int(S.row(py)[px]); };
    const int a1 = at(x - r, y - r), a2 = at(x, y - r), a3 = at(x + r, y - r);
    const int b1 = at(x - r, y), b2 = at(x, y), b3 = at(x + r, y);
    const int c1 = at(x - r, y + r), c2 = at(x, y + r), c3 = at(x + r, y + r);
    const int l = (a1 + a3 + c1 + c3 + 12 * b2 + 2 * (a2 + c2 + b1 + b3)) / 24;
    const int m = 2 * l;
    const auto sq = [](long long v) { return v * v; };
    const long long whole = sq(a1 + c3 - m) + sq(a3 + c1 - m) + sq(2 * (a2 + c2 - m)) + sq(2 * (b1 + b3 - m)) +
                            sq(a1 - l) + sq(a3 - l) + sq(c1 - l) + sq(c3 - l) + sq(2 * a2 - m) + sq(2 * c2 - m) +
                            sq(2 * b1 - m) + sq(2 * b3 - m);
    // √(whole + 0.1) never lies near a half-way point (k + ½ would need whole = k² + k + 0.15),
    // so double precision rounds it as exactly as any wider arithmetic.
    const double v = std::sqrt(double(whole) + 0.1);
    const long long rv = static_cast<long long>(v + 0.5);
    if (v <= 127) return int(rv);
    // Above 1024 the root exceeds 32, which makes 294 and more: the cap.
    if (rv > 1024) return 255;
    return std::min(255, 8 * roots[int(rv)] + 38);
}

namespace {

// The 3 × 3 sums of a mask around every inner pixel, the centre counted twice: at most 2550,
// so sixteen bits hold them. A frame's sums serve the three levels it takes part in.
VELTRAN_ROW_CLONES_AVX2
void blockrow(const std::uint16_t* __restrict columns, const std::uint8_t* __restrict mid, int w,
              std::uint16_t* __restrict out)
{
    for (int x = 1; x <= w - 2; ++x) out[x] = std::uint16_t(columns[x - 1] + columns[x] + columns[x + 1] + mid[x]);
}

// The mask before its despeckling; `given`: the frame's grey plane, if made already.
void rawmask(const Image& frame, const HologramSettings& s, Image& mask, HoloMaskPlanes& planes, const Image* given)
{
    const int w = frame.width(), h = frame.height();
    mask.reshape(w, h, PixelFormat::Grey8);
    if (s.colour_mode) {
        zeroframe(mask, 1, h - 2, 1, w - 2);
        colourmask(frame, s.target, mask, planes);
    } else if (w < 3 || h < 3) {
        mask.fillBytes(0);
    } else {
        const int r = s.radius();
        const int c3 = int(std::nearbyint(18.0L / r + 2));
        const int c5 = r / 2 + 15;
        Image& C = planes.contrast;
        C.reshape(w, h, PixelFormat::Grey8);
        const int first = 2 * r, last = h - 2 * r - 1, from = 2 * r, to = w - 2 * r - 1;
        // The contrast outside its rows and columns is never computed and reads as 0.
        zeroframe(C, first, last, from, to);
        zeroframe(mask, first, last, from, to);
        auto& columns = planes.columns;
        if (first <= last && from <= to) {
            // Row by row: the grey rows in a ring of three (the picture's first and last
            // rows never computed: 0), the smoothed rows in a ring of 2r + 1.
            const std::size_t stride = std::size_t(w);
            planes.greyrows.assign(3 * stride, 0);
            planes.vertical.resize(stride);
            const int ring = 2 * r + 1;
            planes.smoothrows.resize(std::size_t(ring) * stride);
            const bool haveGrey = given && given->width() == w && given->height() == h && given->isGrey();
            const auto ringRow = [&](int row) { return planes.greyrows.data() + std::size_t(row % 3) * stride; };
            const auto grey = [&](int row) -> const std::uint8_t* { return haveGrey ? given->row(row) : ringRow(row); };
            const auto smoothed = [&](int row) { return planes.smoothrows.data() + std::size_t(row % ring) * stride; };
            int greyDone = 0;
            const auto smooth = [&](int row) {
                for (; !haveGrey && greyDone < row + 1; ++greyDone) {
                    const int next = greyDone + 1;
                    if (next <= h - 2)
                        greyrow(frame.row(next), w, ringRow(next));
                    else
                        std::fill_n(ringRow(next), w, std::uint8_t(0));
                }
                columnsums(grey(row - 1), grey(row), grey(row + 1), w, planes.vertical.data());
                smoothrow(planes.vertical.data(), grey(row), w, c3, smoothed(row));
            };
            for (int row = first - r; row < first + r; ++row) smooth(row);
            for (int y = first; y <= last; ++y) {
                smooth(y + r);
                contrastof(smoothed(y - r), smoothed(y), smoothed(y + r), r, from, to, C.row(y));
            }
        }
        const int divisor = c5 + 60;
        // The sums reach 255 · divisor, which sixteen bits hold for the usual radii.
        const Divider16 d16 = 255 * divisor <= 0xFFFF ? divider16(divisor, 255 * divisor) : Divider16{};
        if (d16.found) {
            auto& narrow = planes.narrow;
            narrow.resize(3 * std::size_t(w));
            std::uint16_t *A = narrow.data(), *B = A + w, *Cc = B + w;
            for (int y = first; y <= last && from <= to; ++y) {
                maskcolumns(C.row(y - 2 * r), C.row(y - r), C.row(y), C.row(y + r), C.row(y + 2 * r), w, c5, A, B, Cc);
                maskrow16(A, B, Cc, r, from, to, d16.m, d16.shift, mask.row(y));
            }
        } else {
            columns.resize(3 * std::size_t(w));
            std::int32_t *A = columns.data(), *B = A + w, *Cc = B + w;
            for (int y = first; y <= last && from <= to; ++y) {
                maskcolumns(C.row(y - 2 * r), C.row(y - r), C.row(y), C.row(y + r), C.row(y + 2 * r), w, c5, A, B, Cc);
                if (divisor <= kLargestFloatDivisor)
                    maskrow(A, B, Cc, r, from, to, 1.0f / float(divisor), mask.row(y));
                else
                    maskrowexact(A, B, Cc, r, from, to, divisor, mask.row(y));
            }
        }
    }
}

// Row y of the despeckled mask (reads never see replaced values); the first and last rows and
// columns stay as they are.
void despeckled(const Image& mask, int y, std::uint8_t* out, HoloMaskPlanes& planes)
{
    const int w = mask.width();
    const std::uint8_t* row = mask.row(y);
    if (y == 0 || y == mask.height() - 1) {
        std::copy_n(row, w, out);
        return;
    }
    out[0] = row[0];
    out[w - 1] = row[w - 1];
    auto& columns = planes.sorted;
    columns.resize(3 * std::size_t(w));
    planes.columnsums.resize(std::size_t(w));
    std::uint8_t *low = columns.data(), *middle = low + w, *high = middle + w;
    sortcolumns(mask.row(y - 1), row, mask.row(y + 1), w, low, middle, high, planes.columnsums.data());
    despecklerow(low, middle, high, planes.columnsums.data(), row, w, 2, out);
}

}  // namespace

void hologreyrow(const Image& frame, int y, Image& grey)
{
    const int w = frame.width(), h = frame.height();
    if (grey.width() != w || grey.height() != h || !grey.isGrey()) grey.reshape(w, h, PixelFormat::Grey8);
    if (y == 0 || y == h - 1)
        std::fill_n(grey.row(y), w, std::uint8_t(0));
    else
        greyrow(frame.row(y), w, grey.row(y));
}

void holomask(const Image& frame, const HologramSettings& s, Image& mask, HoloMaskPlanes& planes)
{
    rawmask(frame, s, mask, planes, nullptr);
    const int w = mask.width(), h = mask.height();
    if (w < 3 || h < 3) return;
    Image& out = planes.spare;
    out.reshape(w, h, PixelFormat::Grey8);
    for (int y = 0; y < h; ++y) despeckled(mask, y, out.row(y), planes);
    std::swap(mask, out);
}

void holosums(const Image& frame, const HologramSettings& s, HoloMaskPlanes& planes, SumPlane& sums, const Image* grey)
{
    Image& mask = planes.raw;
    rawmask(frame, s, mask, planes, grey);
    const int w = mask.width(), h = mask.height();
    sums.resize(std::size_t(w) * std::size_t(h));
    if (w < 3 || h < 3) return;
    // The despeckled rows pass through a ring of three, each sum row made as soon as the row
    // below it is there.
    const std::size_t stride = std::size_t(w);
    planes.despeckledrows.resize(3 * stride);
    planes.vertical.resize(stride);
    const auto ring = [&](int y) { return planes.despeckledrows.data() + std::size_t(y % 3) * stride; };
    despeckled(mask, 0, ring(0), planes);
    despeckled(mask, 1, ring(1), planes);
    for (int y = 1; y <= h - 2; ++y) {
        despeckled(mask, y + 1, ring(y + 1), planes);
        columnsums(ring(y - 1), ring(y), ring(y + 1), w, planes.vertical.data());
        blockrow(planes.vertical.data(), ring(y), w, sums.data() + std::size_t(y) * stride);
    }
}

void holomask(const Image& frame, const HologramSettings& s, const SqrtTable&, Image& mask)
{
    HoloMaskPlanes planes;
    holomask(frame, s, mask, planes);
}

}  // namespace veltran
