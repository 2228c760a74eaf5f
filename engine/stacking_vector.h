// Byte-shuffle helpers of the stacking engine's vector kernels (x86 with SSSE3 only): 16
// pixels of blue-green-red bytes split into one plane per channel and joined again, unsigned
// byte comparisons, selections and weighted mixes in 16-bit lanes. Not part of the engine's
// interface; every kernel built on them has a plain version that gives the same bytes.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define VELTRAN_HAS_VECTOR_KERNELS 1
#include <immintrin.h>

#include <array>
#include <cstdint>

#define VELTRAN_VECTOR_KERNEL __attribute__((target("ssse3")))

namespace veltran::detail::vec {

using Mask = std::array<std::int8_t, 16>;

// Shuffles that gather channel c of 16 pixels from the three 16-byte parts of their 48 bytes.
constexpr Mask splitMask(int part, int c)
{
    Mask m{};
    for (int i = 0; i < 16; ++i) {
        const int at = 3 * i + c - 16 * part;
        m[std::size_t(i)] = at >= 0 && at < 16 ? std::int8_t(at) : std::int8_t(-128);
    }
    return m;
}

// Shuffles that place channel c of 16 pixels into part `part` of their 48 bytes.
constexpr Mask joinMask(int part, int c)
{
    Mask m{};
    for (int k = 0; k < 16; ++k) {
        const int at = 16 * part + k;
        m[std::size_t(k)] = at % 3 == c ? std::int8_t(at / 3) : std::int8_t(-128);
    }
    return m;
}

struct Shuffles {
    __m128i split[3][3];  // [part][channel]
    __m128i join[3][3];
    __m128i keep[3][3];   // [part][channel]: all bytes of the part except that channel's
};

VELTRAN_VECTOR_KERNEL inline Shuffles makeShuffles()
{
    Shuffles s;
    for (int part = 0; part < 3; ++part)
        for (int c = 0; c < 3; ++c) {
            const Mask a = splitMask(part, c), b = joinMask(part, c);
            s.split[part][c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data()));
            s.join[part][c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data()));
            // A join shuffle writes zero (−128 index) exactly where another channel lies.
            s.keep[part][c] = _mm_cmplt_epi8(s.join[part][c], _mm_setzero_si128());
        }
    return s;
}

struct Planes {
    __m128i c[3];
};

VELTRAN_VECTOR_KERNEL inline Planes split(const std::uint8_t* p, const Shuffles& s)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    Planes out;
    for (int ch = 0; ch < 3; ++ch)
        out.c[ch] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, s.split[0][ch]), _mm_shuffle_epi8(b, s.split[1][ch])),
                                 _mm_shuffle_epi8(c, s.split[2][ch]));
    return out;
}

VELTRAN_VECTOR_KERNEL inline void join(std::uint8_t* p, const Planes& planes, const Shuffles& s)
{
    for (int part = 0; part < 3; ++part) {
        const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(planes.c[0], s.join[part][0]),
                                                    _mm_shuffle_epi8(planes.c[1], s.join[part][1])),
                                       _mm_shuffle_epi8(planes.c[2], s.join[part][2]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * part), v);
    }
}

// The 48 bytes of 16 pixels as loaded, for reading and replacing single channels.
struct Raw {
    __m128i part[3];
};

VELTRAN_VECTOR_KERNEL inline Raw load48(const std::uint8_t* p)
{
    return {{_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))}};
}

VELTRAN_VECTOR_KERNEL inline __m128i channel(const Raw& raw, int c, const Shuffles& s)
{
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(raw.part[0], s.split[0][c]), _mm_shuffle_epi8(raw.part[1], s.split[1][c])),
                        _mm_shuffle_epi8(raw.part[2], s.split[2][c]));
}

// Channel c of the raw bytes := plane.
VELTRAN_VECTOR_KERNEL inline void replace(Raw& raw, int c, __m128i plane, const Shuffles& s)
{
    for (int part = 0; part < 3; ++part)
        raw.part[part] = _mm_or_si128(_mm_and_si128(raw.part[part], s.keep[part][c]), _mm_shuffle_epi8(plane, s.join[part][c]));
}

VELTRAN_VECTOR_KERNEL inline void store48(std::uint8_t* p, const Raw& raw)
{
    for (int part = 0; part < 3; ++part) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * part), raw.part[part]);
}

// a > b for unsigned bytes.
VELTRAN_VECTOR_KERNEL inline __m128i greater(__m128i a, __m128i b)
{
    const __m128i flip = _mm_set1_epi8(-128);
    return _mm_cmpgt_epi8(_mm_xor_si128(a, flip), _mm_xor_si128(b, flip));
}

VELTRAN_VECTOR_KERNEL inline __m128i select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// (x·w + y·v) >> shift for 16 bytes x, y and 16-bit weights (low and high eight lanes). The
// sums stay below 65536.
VELTRAN_VECTOR_KERNEL inline __m128i mix(__m128i x, __m128i y, __m128i wLo, __m128i wHi, __m128i vLo, __m128i vHi,
                                         __m128i round, int shift)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), wLo),
                                                   _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), vLo)),
                                     round);
    const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), wHi),
                                                   _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), vHi)),
                                     round);
    const __m128i s = _mm_cvtsi32_si128(shift);
    return _mm_packus_epi16(_mm_srl_epi16(lo, s), _mm_srl_epi16(hi, s));
}

// The shuffles, made once.
VELTRAN_VECTOR_KERNEL inline const Shuffles& shuffles()
{
    static const Shuffles s = makeShuffles();
    return s;
}

// True when the processor can run the kernels.
inline bool supported() { return __builtin_cpu_supports("ssse3"); }

}  // namespace veltran::detail::vec

#endif
