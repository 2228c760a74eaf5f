// The scoring pass's row kernel for 16 pixels at a time with SSSE3 byte shuffles: the colour
// channels are split into planes, every rule of the one-pixel kernel is applied to all lanes
// with masks instead of branches, and the planes are put back together. It gives the same
// bytes as mergepixels; processors without SSSE3 use that instead.
#include "engine/stacking_rows.h"

#include "engine/stacking_vector.h"

#ifdef VELTRAN_HAS_VECTOR_KERNELS

namespace veltran::detail {

namespace {

using namespace vec;

// Four lanes of score · multiplier div contrast (contrast at least 1), exact in single
// precision for these magnitudes.
VELTRAN_VECTOR_KERNEL inline __m128i quotient4(__m128i score, __m128i contrast, __m128 multiplier)
{
    const __m128 q = _mm_div_ps(_mm_mul_ps(_mm_cvtepi32_ps(score), multiplier), _mm_cvtepi32_ps(contrast));
    return _mm_cvttps_epi32(q);
}

// w for eight 16-bit lanes of score and contrast.
VELTRAN_VECTOR_KERNEL inline __m128i weight8(__m128i score, __m128i contrast, __m128 multiplier)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = quotient4(_mm_unpacklo_epi16(score, zero), _mm_unpacklo_epi16(contrast, zero), multiplier);
    const __m128i hi = quotient4(_mm_unpackhi_epi16(score, zero), _mm_unpackhi_epi16(contrast, zero), multiplier);
    return _mm_packs_epi32(lo, hi);
}

VELTRAN_VECTOR_KERNEL void mergescales(const MergeRow& row, int x, const Planes& p, const Shuffles& sh)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    const __m128i keep = _mm_set1_epi16(256);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i code = _mm_set1_epi8(char(row.code));
    for (int s = 0; s < 3; ++s) {
        auto* scoreAt = reinterpret_cast<__m128i*>(row.score[s] + x);
        const __m128i score = _mm_loadu_si128(scoreAt);
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.contrast[s] + x));
        // The frame takes part where score + 1 < contrast (a score of 255 never does).
        const __m128i take = greater(c, _mm_adds_epu8(score, one));
        if (_mm_movemask_epi8(take) == 0) continue;
        const __m128i safe = _mm_max_epu8(c, one);
        const __m128 multiplier = _mm_set1_ps(float(kScaleMultiplier[s]));
        const __m128i qLo = weight8(_mm_unpacklo_epi8(score, zero), _mm_unpacklo_epi8(safe, zero), multiplier);
        const __m128i qHi = weight8(_mm_unpackhi_epi8(score, zero), _mm_unpackhi_epi8(safe, zero), multiplier);
        const __m128i takeLo = _mm_unpacklo_epi8(take, take), takeHi = _mm_unpackhi_epi8(take, take);
        // Pixels that do not take part get w = 256, v = 0, which keeps their bytes.
        const __m128i wLo = select(takeLo, qLo, keep), wHi = select(takeHi, qHi, keep);
        const __m128i vLo = _mm_and_si128(takeLo, _mm_sub_epi16(full, qLo));
        const __m128i vHi = _mm_and_si128(takeHi, _mm_sub_epi16(full, qHi));

        Planes stack = split(row.stack[s] + 3 * x, sh);
        for (int ch = 0; ch < 3; ++ch) stack.c[ch] = mix(stack.c[ch], p.c[ch], wLo, wHi, vLo, vHi, zero, 8);
        join(row.stack[s] + 3 * x, stack, sh);
        _mm_storeu_si128(scoreAt, mix(score, c, wLo, wHi, vLo, vHi, zero, 8));
        auto* depthAt = reinterpret_cast<__m128i*>(row.depth[s] + x);
        _mm_storeu_si128(depthAt, mix(_mm_loadu_si128(depthAt), code, wLo, wHi, vLo, vHi, zero, 8));
    }
}

VELTRAN_VECTOR_KERNEL void mergetop3(const MergeRow& row, int x, const Planes& p, const Shuffles& sh)
{
    if (!row.top3) return;
    const __m128i zero = _mm_setzero_si128();
    // Q = (2·C + D) div 3 in 16-bit lanes: the high half of · 0xAAAB, halved, is an exact div 3.
    const __m128i C = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.contrast[0] + x));
    const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.contrast[1] + x));
    const __m128i third = _mm_set1_epi16(short(0xAAAB));
    auto div3 = [&](__m128i c, __m128i d) {
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(c, c), d);
        return _mm_srli_epi16(_mm_mulhi_epu16(sum, third), 1);
    };
    const __m128i Q = _mm_packus_epi16(div3(_mm_unpacklo_epi8(C, zero), _mm_unpacklo_epi8(D, zero)),
                                       div3(_mm_unpackhi_epi8(C, zero), _mm_unpackhi_epi8(D, zero)));

    Planes T = split(row.top3 + 3 * x, sh);
    __m128i enter = greater(Q, T.c[0]);
    const int limit = row.noise + 3;
    if (limit >= 255) return;  // no combined score exceeds it
    if (limit >= 0) enter = _mm_and_si128(enter, greater(Q, _mm_set1_epi8(char(limit))));
    if (_mm_movemask_epi8(enter) == 0) return;
    const __m128i top = greater(Q, T.c[2]);
    const __m128i second = _mm_andnot_si128(top, greater(Q, T.c[1]));
    const __m128i moves = _mm_or_si128(top, second);
    Planes next;
    next.c[0] = select(enter, select(moves, T.c[1], Q), T.c[0]);
    next.c[1] = select(enter, select(top, T.c[2], select(second, Q, T.c[1])), T.c[1]);
    next.c[2] = select(enter, select(top, Q, T.c[2]), T.c[2]);
    join(row.top3 + 3 * x, next, sh);

    // Old weight a: 2, 5 or 7 by the rank taken, 8 (keep) where nothing enters; new b = 8 − a.
    const __m128i a8 = select(enter, select(top, _mm_set1_epi8(2), select(second, _mm_set1_epi8(5), _mm_set1_epi8(7))),
                              _mm_set1_epi8(8));
    const __m128i b8 = _mm_sub_epi8(_mm_set1_epi8(8), a8);
    const __m128i aLo = _mm_unpacklo_epi8(a8, zero), aHi = _mm_unpackhi_epi8(a8, zero);
    const __m128i bLo = _mm_unpacklo_epi8(b8, zero), bHi = _mm_unpackhi_epi8(b8, zero);
    const __m128i four = _mm_set1_epi16(4);
    Planes w = split(row.weighted + 3 * x, sh);
    for (int ch = 0; ch < 3; ++ch) w.c[ch] = mix(w.c[ch], p.c[ch], aLo, aHi, bLo, bHi, four, 3);
    join(row.weighted + 3 * x, w, sh);
    auto* wd = reinterpret_cast<__m128i*>(row.weighted_depth + x);
    _mm_storeu_si128(wd, mix(_mm_loadu_si128(wd), _mm_set1_epi8(char(row.code)), aLo, aHi, bLo, bHi, four, 3));
}

}  // namespace

bool mergevectorsupported() { return vec::supported(); }

VELTRAN_VECTOR_KERNEL int mergenarrow(const MergeRow& row, int x0, int x1)
{
    const Shuffles& sh = shuffles();
    int x = x0;
    for (; x + 16 <= x1; x += 16) {
        const Planes p = split(row.pixels + 3 * x, sh);
        mergescales(row, x, p, sh);
        mergetop3(row, x, p, sh);
    }
    return x;
}

int mergevector(const MergeRow& row, int x0, int x1)
{
    static const bool wide = mergewidesupported();
    return mergenarrow(row, wide ? mergewide(row, x0, x1) : x0, x1);
}

}  // namespace veltran::detail

#else

namespace veltran::detail {
bool mergevectorsupported() { return false; }
int mergevector(const MergeRow&, int x0, int) { return x0; }
int mergenarrow(const MergeRow&, int x0, int) { return x0; }
}  // namespace veltran::detail

#endif
