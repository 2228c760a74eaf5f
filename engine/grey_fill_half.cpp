// Grey conversion, solid fill and halving: the simple whole-picture passes that other
// primitives and the alignment search build on.
#include <cstring>
#include <utility>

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
VELTRAN_ROW_CLONES void halveRow(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                              std::uint8_t* __restrict d, int n)
{
    for (int x = 0; x < n; ++x)
        for (int c = 0; c < Bpp; ++c) {
            const int i = 2 * x * Bpp + c;
            d[x * Bpp + c] = std::uint8_t((a[i] + a[i + Bpp] + b[i] + b[i + Bpp] + 2) >> 2);
        }
}

template <int Bpp>
void halveRows(const Image& src, Image& dst, int outWidth, int outHeight)
{
    // The last output row and column are left out: they are black.
    if (outWidth == 0) return;
    for (int y = 0; y + 1 < outHeight; ++y) {
        std::uint8_t* d = dst.row(y);
        halveRow<Bpp>(src.row(2 * y), src.row(2 * y + 1), d, outWidth - 1);
        std::memset(d + std::size_t(outWidth - 1) * Bpp, 0, Bpp);
    }
    if (outHeight > 0) std::memset(dst.row(outHeight - 1), 0, dst.rowBytes());
}

}  // namespace

namespace detail {

namespace {

VELTRAN_ROW_CLONES void greyOfBgr(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, int w)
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
