// The scoring pass's row kernel for 32 pixels at a time with AVX2: the 16-pixel kernel's steps
// on two groups of 16 pixels at once, one group in each 128-bit half of the registers (the
// byte shuffles and packs of AVX2 work within the halves, so every step carries over as it is).
// It gives the same bytes as mergepixels; processors without AVX2 use the 16-pixel kernel.
#include "engine/stacking_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

#define VELTRAN_WIDE_KERNEL __attribute__((target("avx2")))

namespace veltran::detail {

namespace {

struct Shuffles {
    __m256i split[3][3];  // [part][channel]
    __m256i join[3][3];
    __m256i keep[3][3];   // all bytes of the part except that channel's
};

// Channel c of pixel i of 16 pixels lies at byte 3·i + c of their 48 bytes; both halves of a
// mask are the same.
VELTRAN_WIDE_KERNEL Shuffles makeShuffles()
{
    Shuffles t;
    for (int part = 0; part < 3; ++part)
        for (int c = 0; c < 3; ++c) {
            alignas(32) std::int8_t split[32], join[32];
            for (int i = 0; i < 16; ++i) {
                const int at = 3 * i + c - 16 * part;
                split[i] = split[i + 16] = at >= 0 && at < 16 ? std::int8_t(at) : std::int8_t(-128);
                const int to = 16 * part + i;
                join[i] = join[i + 16] = to % 3 == c ? std::int8_t(to / 3) : std::int8_t(-128);
            }
            t.split[part][c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(split));
            t.join[part][c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(join));
            // A join shuffle writes zero (−128 index) exactly where another channel lies.
            t.keep[part][c] = _mm256_cmpgt_epi8(_mm256_setzero_si256(), t.join[part][c]);
        }
    return t;
}

VELTRAN_WIDE_KERNEL const Shuffles& shuffles()
{
    static const Shuffles s = makeShuffles();
    return s;
}

// Part `part` (16 bytes) of the 48 bytes of pixels x..x+15 in the low half and of pixels
// x+16..x+31 in the high half.
VELTRAN_WIDE_KERNEL inline __m256i loadPart(const std::uint8_t* p, int part)
{
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48 + 16 * part));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

VELTRAN_WIDE_KERNEL inline void storePart(std::uint8_t* p, int part, __m256i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * part), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48 + 16 * part), _mm256_extracti128_si256(v, 1));
}

struct Raw {
    __m256i part[3];
};

struct Planes {
    __m256i c[3];
};

VELTRAN_WIDE_KERNEL inline Raw load96(const std::uint8_t* p) { return {{loadPart(p, 0), loadPart(p, 1), loadPart(p, 2)}}; }

VELTRAN_WIDE_KERNEL inline void store96(std::uint8_t* p, const Raw& raw)
{
    for (int part = 0; part < 3; ++part) storePart(p, part, raw.part[part]);
}

VELTRAN_WIDE_KERNEL inline __m256i channel(const Raw& raw, int c, const Shuffles& s)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(raw.part[0], s.split[0][c]),
                                           _mm256_shuffle_epi8(raw.part[1], s.split[1][c])),
                           _mm256_shuffle_epi8(raw.part[2], s.split[2][c]));
}

VELTRAN_WIDE_KERNEL inline Planes split(const Raw& raw, const Shuffles& s)
{
    return {{channel(raw, 0, s), channel(raw, 1, s), channel(raw, 2, s)}};
}

VELTRAN_WIDE_KERNEL inline Raw join(const Planes& planes, const Shuffles& s)
{
    Raw raw;
    for (int part = 0; part < 3; ++part)
        raw.part[part] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(planes.c[0], s.join[part][0]),
                                                         _mm256_shuffle_epi8(planes.c[1], s.join[part][1])),
                                         _mm256_shuffle_epi8(planes.c[2], s.join[part][2]));
    return raw;
}

VELTRAN_WIDE_KERNEL inline void replace(Raw& raw, int c, __m256i plane, const Shuffles& s)
{
    for (int part = 0; part < 3; ++part)
        raw.part[part] = _mm256_or_si256(_mm256_and_si256(raw.part[part], s.keep[part][c]),
                                         _mm256_shuffle_epi8(plane, s.join[part][c]));
}

// a > b for unsigned bytes.
VELTRAN_WIDE_KERNEL inline __m256i greater(__m256i a, __m256i b)
{
    const __m256i flip = _mm256_set1_epi8(-128);
    return _mm256_cmpgt_epi8(_mm256_xor_si256(a, flip), _mm256_xor_si256(b, flip));
}

VELTRAN_WIDE_KERNEL inline __m256i select(__m256i mask, __m256i yes, __m256i no)
{
    return _mm256_blendv_epi8(no, yes, mask);
}

// (x·w + y·v + round) >> shift for bytes x, y and 16-bit weights of the low and high eight
// bytes of each half. The sums stay below 65536.
VELTRAN_WIDE_KERNEL inline __m256i mix(__m256i x, __m256i y, __m256i wLo, __m256i wHi, __m256i vLo, __m256i vHi,
                                       __m256i round, int shift)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), wLo),
                                                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(y, zero), vLo)),
                                        round);
    const __m256i hi = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), wHi),
                                                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(y, zero), vHi)),
                                        round);
    const __m128i s = _mm_cvtsi32_si128(shift);
    return _mm256_packus_epi16(_mm256_srl_epi16(lo, s), _mm256_srl_epi16(hi, s));
}

// score · multiplier div contrast for eight 32-bit lanes (contrast at least 1), exact in
// single precision for these magnitudes.
VELTRAN_WIDE_KERNEL inline __m256i quotient8(__m256i score, __m256i contrast, __m256 multiplier)
{
    const __m256 q = _mm256_div_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(score), multiplier), _mm256_cvtepi32_ps(contrast));
    return _mm256_cvttps_epi32(q);
}

// w for the 16-bit lanes of score and contrast.
VELTRAN_WIDE_KERNEL inline __m256i weight16(__m256i score, __m256i contrast, __m256 multiplier)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = quotient8(_mm256_unpacklo_epi16(score, zero), _mm256_unpacklo_epi16(contrast, zero), multiplier);
    const __m256i hi = quotient8(_mm256_unpackhi_epi16(score, zero), _mm256_unpackhi_epi16(contrast, zero), multiplier);
    return _mm256_packs_epi32(lo, hi);
}

VELTRAN_WIDE_KERNEL inline __m256i contrastAt(const std::uint8_t* c, int x)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + x));
}

// The frame's 32 pixels split into channel planes when first needed: in many groups no scale
// takes the frame and nothing enters the top three.
struct FramePlanes {
    const std::uint8_t* at;
    const Shuffles& sh;
    bool ready = false;
    Planes planes{};
    VELTRAN_WIDE_KERNEL const Planes& get()
    {
        if (!ready) {
            planes = split(load96(at), sh);
            ready = true;
        }
        return planes;
    }
};

VELTRAN_WIDE_KERNEL void mergescales(const MergeRow& row, int x, FramePlanes& frame, const Shuffles& sh)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i keep = _mm256_set1_epi16(256);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i code = _mm256_set1_epi8(char(row.code));
    for (int s = 0; s < 3; ++s) {
        auto* scoreAt = reinterpret_cast<__m256i*>(row.score[s] + x);
        const __m256i score = _mm256_loadu_si256(scoreAt);
        const __m256i c = contrastAt(row.contrast[s], x);
        // The frame takes part where score + 1 < contrast (a score of 255 never does).
        const __m256i take = greater(c, _mm256_adds_epu8(score, one));
        if (_mm256_movemask_epi8(take) == 0) continue;
        const __m256i safe = _mm256_max_epu8(c, one);
        const __m256 multiplier = _mm256_set1_ps(float(kScaleMultiplier[s]));
        const __m256i qLo = weight16(_mm256_unpacklo_epi8(score, zero), _mm256_unpacklo_epi8(safe, zero), multiplier);
        const __m256i qHi = weight16(_mm256_unpackhi_epi8(score, zero), _mm256_unpackhi_epi8(safe, zero), multiplier);
        const __m256i takeLo = _mm256_unpacklo_epi8(take, take), takeHi = _mm256_unpackhi_epi8(take, take);
        // Pixels that do not take part get w = 256, v = 0, which keeps their bytes.
        const __m256i wLo = select(takeLo, qLo, keep), wHi = select(takeHi, qHi, keep);
        const __m256i vLo = _mm256_and_si256(takeLo, _mm256_sub_epi16(full, qLo));
        const __m256i vHi = _mm256_and_si256(takeHi, _mm256_sub_epi16(full, qHi));

        std::uint8_t* at = row.stack[s] + 3 * x;
        Planes stack = split(load96(at), sh);
        const Planes& p = frame.get();
        for (int ch = 0; ch < 3; ++ch) stack.c[ch] = mix(stack.c[ch], p.c[ch], wLo, wHi, vLo, vHi, zero, 8);
        store96(at, join(stack, sh));
        _mm256_storeu_si256(scoreAt, mix(score, c, wLo, wHi, vLo, vHi, zero, 8));
        auto* depthAt = reinterpret_cast<__m256i*>(row.depth[s] + x);
        _mm256_storeu_si256(depthAt, mix(_mm256_loadu_si256(depthAt), code, wLo, wHi, vLo, vHi, zero, 8));
    }
}

// (2·c + d) div 3 in 16-bit lanes: the high half of · 0xAAAB, halved, is an exact div 3.
VELTRAN_WIDE_KERNEL inline __m256i div3(__m256i c, __m256i d)
{
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(c, c), d);
    return _mm256_srli_epi16(_mm256_mulhi_epu16(sum, _mm256_set1_epi16(short(0xAAAB))), 1);
}

VELTRAN_WIDE_KERNEL void mergetop3(const MergeRow& row, int x, FramePlanes& frame, const Shuffles& sh)
{
    if (!row.top3) return;
    const int limit = row.noise + 3;
    if (limit >= 255) return;  // no combined score exceeds it
    const __m256i zero = _mm256_setzero_si256();
    // The combined scores Q = (2·C + D) div 3.
    const __m256i C = contrastAt(row.contrast[0], x);
    const __m256i D = contrastAt(row.contrast[1], x);
    const __m256i Q = _mm256_packus_epi16(div3(_mm256_unpacklo_epi8(C, zero), _mm256_unpacklo_epi8(D, zero)),
                                          div3(_mm256_unpackhi_epi8(C, zero), _mm256_unpackhi_epi8(D, zero)));

    std::uint8_t* at = row.top3 + 3 * x;
    const Planes T = split(load96(at), sh);
    __m256i enter = greater(Q, T.c[0]);
    if (limit >= 0) enter = _mm256_and_si256(enter, greater(Q, _mm256_set1_epi8(char(limit))));
    if (_mm256_movemask_epi8(enter) == 0) return;
    const __m256i top = greater(Q, T.c[2]);
    const __m256i second = _mm256_andnot_si256(top, greater(Q, T.c[1]));
    const __m256i moves = _mm256_or_si256(top, second);
    Planes next;
    next.c[0] = select(enter, select(moves, T.c[1], Q), T.c[0]);
    next.c[1] = select(enter, select(top, T.c[2], select(second, Q, T.c[1])), T.c[1]);
    next.c[2] = select(enter, select(top, Q, T.c[2]), T.c[2]);
    store96(at, join(next, sh));

    // Old weight a: 2, 5 or 7 by the rank taken, 8 (keep) where nothing enters; new b = 8 − a.
    const __m256i a8 = select(enter,
                              select(top, _mm256_set1_epi8(2), select(second, _mm256_set1_epi8(5), _mm256_set1_epi8(7))),
                              _mm256_set1_epi8(8));
    const __m256i b8 = _mm256_sub_epi8(_mm256_set1_epi8(8), a8);
    const __m256i aLo = _mm256_unpacklo_epi8(a8, zero), aHi = _mm256_unpackhi_epi8(a8, zero);
    const __m256i bLo = _mm256_unpacklo_epi8(b8, zero), bHi = _mm256_unpackhi_epi8(b8, zero);
    const __m256i four = _mm256_set1_epi16(4);
    std::uint8_t* wat = row.weighted + 3 * x;
    Planes w = split(load96(wat), sh);
    const Planes& p = frame.get();
    for (int ch = 0; ch < 3; ++ch) w.c[ch] = mix(w.c[ch], p.c[ch], aLo, aHi, bLo, bHi, four, 3);
    store96(wat, join(w, sh));
    auto* wd = reinterpret_cast<__m256i*>(row.weighted_depth + x);
    _mm256_storeu_si256(wd, mix(_mm256_loadu_si256(wd), _mm256_set1_epi8(char(row.code)), aLo, aHi, bLo, bHi, four, 3));
}

}  // namespace

bool mergewidesupported() { return __builtin_cpu_supports("avx2"); }

VELTRAN_WIDE_KERNEL int mergewide(const MergeRow& row, int x0, int x1)
{
    const Shuffles& sh = shuffles();
    // Colour pictures first, then those of one byte per pixel.
    const std::uint8_t* const streams[] = {row.pixels,   row.stack[0], row.stack[1], row.stack[2],
                                           row.weighted, row.top3,     row.score[0], row.score[1],
                                           row.score[2], row.depth[0], row.depth[1], row.depth[2],
                                           row.weighted_depth};
    int x = x0;
    for (; x + 32 <= x1; x += 32) {
        // Up to thirteen pictures are streamed at once, more than the processor's own
        // prefetching follows well: ask for the bytes eight groups ahead.
        const std::size_t colour = std::size_t(3 * x) + 768, grey = std::size_t(x) + 256;
        for (int i = 0; i < 13; ++i) {
            const std::uint8_t* q = streams[i];
            if (!q) continue;
            if (i < 6) {
                _mm_prefetch(reinterpret_cast<const char*>(q + colour), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(q + colour + 48), _MM_HINT_T0);
            } else {
                _mm_prefetch(reinterpret_cast<const char*>(q + grey), _MM_HINT_T0);
            }
        }
        FramePlanes frame{row.pixels + 3 * x, sh};
        mergescales(row, x, frame, sh);
        mergetop3(row, x, frame, sh);
    }
    return x;
}

}  // namespace veltran::detail

#else

namespace veltran::detail {
bool mergewidesupported() { return false; }
int mergewide(const MergeRow&, int x0, int) { return x0; }
}  // namespace veltran::detail

#endif
