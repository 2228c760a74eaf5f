// Grey conversion, solid fill and halving: the simple whole-picture passes that other
// primitives and the alignment search build on.
#include <cstring>
#include <utility>

#include "engine/pixgraph.h"

namespace veltran {

namespace {

// The grey weights sum to 255, so white maps to 254: kept, as every grey picture of the
// program (and every score derived from one) is made this way.
inline std::uint8_t greyOf(unsigned b, unsigned g, unsigned r)
{
    return std::uint8_t((47 * b + 128 * g + 80 * r + 127) >> 8);
}

template <int Bpp>
void halveRows(const Image& src, Image& dst, int outWidth, int outHeight)
{
    // The last output row and column are left out: they stay black.
    for (int y = 0; y + 1 < outHeight; ++y) {
        const std::uint8_t* a = src.row(2 * y);
        const std::uint8_t* b = src.row(2 * y + 1);
        std::uint8_t* d = dst.row(y);
        for (int x = 0; x + 1 < outWidth; ++x)
            for (int c = 0; c < Bpp; ++c) {
                const int i = 2 * x * Bpp + c;
                d[x * Bpp + c] = std::uint8_t((a[i] + a[i + Bpp] + b[i] + b[i + Bpp] + 2) >> 2);
            }
    }
}

}  // namespace

void greybmp(const Image& src, Image& dst)
{
    if (&src == &dst) {
        Image grey;
        greybmp(src, grey);
        dst = std::move(grey);
        return;
    }
    const int w = src.width();
    dst.reshape(w, src.height(), PixelFormat::Grey8);
    for (int y = 0; y < src.height(); ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint8_t* d = dst.row(y);
        if (src.isGrey())
            for (int x = 0; x < w; ++x) d[x] = greyOf(s[x], s[x], s[x]);
        else
            for (int x = 0; x < w; ++x) d[x] = greyOf(s[3 * x], s[3 * x + 1], s[3 * x + 2]);
    }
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
    dst.resize(w, h, src.format());
    if (src.isGrey())
        halveRows<1>(src, dst, w, h);
    else
        halveRows<3>(src, dst, w, h);
}

}  // namespace veltran
