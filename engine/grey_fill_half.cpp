// Grey conversion, solid fill and halving: the simple whole-picture passes that other
// primitives and the alignment search build on.
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"
#include "engine/row_clones.h"

namespace veltran {

namespace {

// The grey weights sum to 255, so white maps to 254: kept, as every grey picture of the
// program (and every score derived from one) is made this way.
inline std::uint8_t greyOf(unsigned b, unsigned g, unsigned r)
{
    return std::uint8_t((47 * b + 128 * g + 80 * r + 127) >> 8);
}

// Bytes of one output row from two source rows; Bpp bytes per pixel, pixels x = 0..n−1.
template <int Bpp>
VELTRAN_ROW_CLONES_AVX2 void halveRow(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                              std::uint8_t* __restrict d, int n)
{
    for (int x = 0; x < n; ++x)
        for (int c = 0; c < Bpp; ++c) {
            const int i = 2 * x * Bpp + c;
            d[x * Bpp + c] = std::uint8_t((a[i] + a[i + Bpp] + b[i] + b[i + Bpp] + 2) >> 2);
        }
}

#if defined(__x86_64__) || defined(__i386__)
#define VELTRAN_HALVE_KERNEL __attribute__((target("ssse3")))

// (a + b + c + d + 2) >> 2 for 16 byte lanes through byte averages: avg(avg(a, b), avg(c, d))
// rounds up once too often exactly where a + b or c + d is odd and the two averages differ in
// their last bit, so that case takes 1 off. (Checked against the sum for all 2^32 inputs.)
VELTRAN_HALVE_KERNEL inline __m128i mean4(__m128i a, __m128i b, __m128i c, __m128i d)
{
    const __m128i ab = _mm_avg_epu8(a, b), cd = _mm_avg_epu8(c, d);
    const __m128i odd = _mm_or_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, d));
    const __m128i fix = _mm_and_si128(_mm_and_si128(odd, _mm_xor_si128(ab, cd)), _mm_set1_epi8(1));
    return _mm_sub_epi8(_mm_avg_epu8(ab, cd), fix);
}

// Shuffle taking output byte j (0..23) of eight halved pixels from byte 6·(j div 3) + j mod 3
// of the 48 bytes of averages, where that byte lies in 16-byte part `part`.
constexpr std::array<std::int8_t, 16> gatherMask(int firstOut, int part)
{
    std::array<std::int8_t, 16> m{};
    for (int k = 0; k < 16; ++k) {
        const int j = firstOut + k;
        const int i = 6 * (j / 3) + j % 3;
        m[std::size_t(k)] = j < 24 && i / 16 == part ? std::int8_t(i % 16) : std::int8_t(-128);
    }
    return m;
}

// Eight 24-bit output pixels at a time from rows a and b; returns the pixels done. A source
// byte and the one three bytes on (the same channel of the next pixel) are averaged with the
// same pair of the row below for every byte position, and the positions of the even pixels
// are gathered.
VELTRAN_HALVE_KERNEL int halveBgrRow(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* d, int n,
                                     std::size_t rowBytes)
{
    static constexpr auto m00 = gatherMask(0, 0), m01 = gatherMask(0, 1), m11 = gatherMask(16, 1),
                          m12 = gatherMask(16, 2);
    const __m128i g00 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m00.data()));
    const __m128i g01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m01.data()));
    const __m128i g11 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m11.data()));
    const __m128i g12 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m12.data()));
    auto at = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int x = 0;
    // The last block reads three bytes past its 48: they must lie inside the source row.
    for (; x + 8 <= n && std::size_t(6 * x + 51) <= rowBytes; x += 8) {
        const std::uint8_t* p = a + 6 * x;
        const std::uint8_t* q = b + 6 * x;
        __m128i v[3];
        for (int k = 0; k < 3; ++k) v[k] = mean4(at(p + 16 * k), at(p + 16 * k + 3), at(q + 16 * k), at(q + 16 * k + 3));
        const __m128i lo = _mm_or_si128(_mm_shuffle_epi8(v[0], g00), _mm_shuffle_epi8(v[1], g01));
        const __m128i hi = _mm_or_si128(_mm_shuffle_epi8(v[1], g11), _mm_shuffle_epi8(v[2], g12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * x), lo);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * x + 16), hi);
    }
    return x;
}

bool halveVectorSupported()
{
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}
#else
int halveBgrRow(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, int, std::size_t) { return 0; }
bool halveVectorSupported() { return false; }
#endif

template <int Bpp>
void halveRows(const Image& src, Image& dst, int outWidth, int outHeight)
{
    // The last output row and column are left out: they are black.
    if (outWidth == 0) return;
    const bool vector = Bpp == 3 && halveVectorSupported();
    for (int y = 0; y + 1 < outHeight; ++y) {
        std::uint8_t* d = dst.row(y);
        const std::uint8_t *a = src.row(2 * y), *b = src.row(2 * y + 1);
        const int done = vector ? halveBgrRow(a, b, d, outWidth - 1, src.rowBytes()) : 0;
        halveRow<Bpp>(a + 2 * done * Bpp, b + 2 * done * Bpp, d + done * Bpp, outWidth - 1 - done);
        std::memset(d + std::size_t(outWidth - 1) * Bpp, 0, Bpp);
    }
    if (outHeight > 0) std::memset(dst.row(outHeight - 1), 0, dst.rowBytes());
}

}  // namespace

namespace detail {

namespace {

VELTRAN_ROW_CLONES_AVX2 void greyOfBgr(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) d[x] = greyOf(s[3 * x], s[3 * x + 1], s[3 * x + 2]);
}

VELTRAN_ROW_CLONES void greyOfGrey(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) d[x] = greyOf(s[x], s[x], s[x]);
}

}  // namespace

void greyrow(const Image& src, int y, std::uint8_t* out)
{
    if (src.isGrey())
        greyOfGrey(src.row(y), out, src.width());
    else
        greyOfBgr(src.row(y), out, src.width());
}

}  // namespace detail

void greybmp(const Image& src, Image& dst)
{
    if (&src == &dst) {
        Image grey;
        greybmp(src, grey);
        dst = std::move(grey);
        return;
    }
    dst.reshape(src.width(), src.height(), PixelFormat::Grey8);
    for (int y = 0; y < src.height(); ++y) detail::greyrow(src, y, dst.row(y));
}

void fillbmp(Image& image, std::uint32_t colour)
{
    const std::uint8_t r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
    if (image.isGrey()) {
        image.fillBytes(greyOf(b, g, r));
        return;
    }
    if (image.empty()) return;
    std::uint8_t* first = image.row(0);
    for (int x = 0; x < image.width(); ++x) {
        first[3 * x] = b;
        first[3 * x + 1] = g;
        first[3 * x + 2] = r;
    }
    for (int y = 1; y < image.height(); ++y) std::memcpy(image.row(y), first, image.rowBytes());
}

void halfsize(const Image& src, Image& dst)
{
    if (&src == &dst) {
        Image half;
        halfsize(src, half);
        dst = std::move(half);
        return;
    }
    const int w = (src.width() + 1) / 2, h = (src.height() + 1) / 2;
    // Every byte is written below, so a picture reused from frame to frame is not cleared.
    dst.reshape(w, h, src.format());
    if (src.isGrey())
        halveRows<1>(src, dst, w, h);
    else
        halveRows<3>(src, dst, w, h);
}

}  // namespace veltran
