// Tone curve that stretches or compresses the upper or the lower half of the tones.
#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#include <immintrin.h>
#define VELTRAN_BYTE_PERMUTE 1
#define VELTRAN_BYTE_PERMUTE_KERNEL __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#else
#define VELTRAN_BYTE_PERMUTE 0
#endif

namespace veltran {

namespace {

#if VELTRAN_BYTE_PERMUTE
// The table lookup 64 bytes at a time on processors that permute bytes across a vector: each
// two-register permute covers half the table, the byte's top bit picks the half.
VELTRAN_BYTE_PERMUTE_KERNEL void mapbyteswide(Image& image, const std::array<std::uint8_t, 256>& table)
{
    const __m512i t0 = _mm512_loadu_si512(table.data()), t1 = _mm512_loadu_si512(table.data() + 64);
    const __m512i t2 = _mm512_loadu_si512(table.data() + 128), t3 = _mm512_loadu_si512(table.data() + 192);
    const std::size_t n = image.rowBytes();
    const auto map = [&](__m512i v) VELTRAN_BYTE_PERMUTE_KERNEL {
        const __m512i low = _mm512_permutex2var_epi8(t0, v, t1), high = _mm512_permutex2var_epi8(t2, v, t3);
        return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
    };
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* d = image.row(y);
        std::size_t i = 0;
        for (; i + 64 <= n; i += 64) _mm512_storeu_si512(d + i, map(_mm512_loadu_si512(d + i)));
        if (i < n) {
            const __mmask64 rest = _cvtu64_mask64(~std::uint64_t(0) >> (64 - (n - i)));
            _mm512_mask_storeu_epi8(d + i, rest, map(_mm512_maskz_loadu_epi8(rest, d + i)));
        }
    }
}
#endif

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
#if VELTRAN_BYTE_PERMUTE
    static const bool permute = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    if (permute) {
        mapbyteswide(image, table);
        return;
    }
#endif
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
