// blendscales' row kernel for 16 pixels at a time with SSSE3 byte shuffles: the Smart filter's
// weights from the three scores of every lane (divisions in single precision, exact for these
// magnitudes) and the weighted sums of stacks, scores and depth codes. Same bytes as
// blendpixels; processors without SSSE3 use that instead.
#include "engine/stacking_rows.h"
#include "engine/stacking_vector.h"

#ifdef VELTRAN_HAS_VECTOR_KERNELS

namespace veltran::detail {

namespace {

using namespace vec;

// Four 32-bit lanes of trunc(a · 256 / b), b at least 1.
VELTRAN_VECTOR_KERNEL inline __m128i share4(__m128i a, __m128i b)
{
    const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(_mm_slli_epi32(a, 8)), _mm_cvtepi32_ps(b));
    return _mm_cvttps_epi32(q);
}

struct Weights {
    __m128i cf, cm, cc;  // eight 16-bit lanes each
};

// The Smart filter's weights for eight pixels with scores o (fine), t (medium), m (coarse) in
// 16-bit lanes.
VELTRAN_VECTOR_KERNEL inline Weights smart8(__m128i o, __m128i t, __m128i m)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi32(1);
    auto halves = [&](__m128i v, bool high) { return high ? _mm_unpackhi_epi16(v, zero) : _mm_unpacklo_epi16(v, zero); };
    __m128i fineShare[2], midShare[2], coarseShare[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i o4 = halves(o, h), t4 = halves(t, h), m4 = halves(m, h);
        const __m128i sum = _mm_add_epi32(o4, t4);
        fineShare[h] = share4(o4, _mm_or_si128(sum, _mm_and_si128(_mm_cmpeq_epi32(sum, zero), one)));
        const __m128i u = _mm_add_epi32(_mm_add_epi32(_mm_add_epi32(o4, o4), _mm_add_epi32(t4, m4)), one);
        midShare[h] = share4(t4, u);
        coarseShare[h] = share4(m4, u);
    }
    const __m128i full = _mm_set1_epi16(255);
    const __m128i sum = _mm_add_epi16(o, t);
    // Where fine and medium scores reach 16 together they share the pixel (the fine share held
    // at 255); elsewhere the coarse scale takes part.
    const __m128i shared = _mm_cmpgt_epi16(sum, _mm_set1_epi16(15));
    const __m128i cfShared = _mm_min_epi16(_mm_packs_epi32(fineShare[0], fineShare[1]), full);
    const __m128i cm = _mm_packs_epi32(midShare[0], midShare[1]);
    const __m128i cc = _mm_packs_epi32(coarseShare[0], coarseShare[1]);
    Weights w;
    w.cf = select(shared, cfShared, _mm_sub_epi16(_mm_sub_epi16(full, cm), cc));
    w.cm = select(shared, _mm_sub_epi16(full, cfShared), cm);
    w.cc = _mm_andnot_si128(shared, cc);
    return w;
}

// (a·cf + b·cm + c·cc) >> 8 for 16 bytes; the weights sum to 255, so the sums fit 16 bits.
VELTRAN_VECTOR_KERNEL inline __m128i weigh(__m128i a, __m128i b, __m128i c, const Weights& lo, const Weights& hi)
{
    const __m128i zero = _mm_setzero_si128();
    auto part = [&](__m128i x, __m128i y, __m128i z, const Weights& w, bool high) {
        auto widen = [&](__m128i v) { return high ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero); };
        const __m128i s = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(widen(x), w.cf), _mm_mullo_epi16(widen(y), w.cm)),
                                        _mm_mullo_epi16(widen(z), w.cc));
        return _mm_srli_epi16(s, 8);
    };
    return _mm_packus_epi16(part(a, b, c, lo, false), part(a, b, c, hi, true));
}

}  // namespace

bool blendvectorsupported() { return vec::supported(); }

VELTRAN_VECTOR_KERNEL int blendvector(const BlendRow& row, int x0, int x1)
{
    const Shuffles& sh = shuffles();
    const __m128i zero = _mm_setzero_si128();
    Weights fixed;
    fixed.cf = _mm_set1_epi16(short(row.cf));
    fixed.cm = _mm_set1_epi16(short(row.cm));
    fixed.cc = _mm_set1_epi16(short(row.cc));
    int x = x0;
    for (; x + 16 <= x1; x += 16) {
        const int i = 3 * x;
        const Planes fine = split(row.stack[0] + i, sh), mid = split(row.stack[1] + i, sh),
                     coarse = split(row.stack[2] + i, sh);
        auto at = [x](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x)); };
        const __m128i sf = at(row.score[0]), sm = at(row.score[1]), sc = at(row.score[2]);
        Weights lo = fixed, hi = fixed;
        if (row.smart) {
            lo = smart8(_mm_unpacklo_epi8(sf, zero), _mm_unpacklo_epi8(sm, zero), _mm_unpacklo_epi8(sc, zero));
            hi = smart8(_mm_unpackhi_epi8(sf, zero), _mm_unpackhi_epi8(sm, zero), _mm_unpackhi_epi8(sc, zero));
        }
        Planes result;
        for (int c = 0; c < 3; ++c) result.c[c] = weigh(fine.c[c], mid.c[c], coarse.c[c], lo, hi);
        join(row.result + i, result, sh);
        Planes index;
        index.c[0] = weigh(sf, sm, sc, lo, hi);
        index.c[1] = mid.c[1];
        index.c[2] = weigh(at(row.depth[0]), at(row.depth[1]), at(row.depth[2]), lo, hi);
        join(row.depthindex + i, index, sh);
    }
    return x;
}

}  // namespace veltran::detail

#else

namespace veltran::detail {
bool blendvectorsupported() { return false; }
int blendvector(const BlendRow&, int x0, int) { return x0; }
}  // namespace veltran::detail

#endif
