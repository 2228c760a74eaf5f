// Geometric transforms in place: rotation about a point, scaling about the centre (both
// bilinear) and whole-pixel shifts. Pixels whose source lies outside keep their old value.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

namespace {

// One output pixel from the bilinear blend around source (x0 + fx, y0 + fy).
template <int Bpp>
inline void blendPixel(const Image& src, int x0, int y0, double fx, double fy, std::uint8_t* out)
{
    const std::uint8_t* a = src.row(y0) + std::size_t(x0) * Bpp;
    const std::uint8_t* b = src.row(y0 + 1) + std::size_t(x0) * Bpp;
    for (int c = 0; c < Bpp; ++c)
        out[c] = detail::roundToByte(detail::bilinear(a[c], a[c + Bpp], b[c], b[c + Bpp], fx, fy));
}

template <int Bpp>
void rotateInto(const Image& src, Image& out, int cx, int cy, double s, double c)
{
    const int w = src.width(), h = src.height();
    for (int y = 0; y < h; ++y) {
        const double dy = double(y - cy);
        std::uint8_t* o = out.row(y);
        for (int x = 0; x < w; ++x) {
            const double dx = double(x - cx);
            const double sx = dx * c - dy * s + cx;
            const double sy = dx * s + dy * c + cy;
            // Truncation toward zero lets sources in (−1, 0) through with a negative
            // fraction; their extrapolated value is clamped to a byte.
            if (!(sx > -1.0 && sx < double(w - 1) && sy > -1.0 && sy < double(h - 1))) continue;
            const int x0 = int(sx), y0 = int(sy);
            if (x0 > w - 2 || y0 > h - 2) continue;
            blendPixel<Bpp>(src, x0, y0, sx - x0, sy - y0, o + std::size_t(x) * Bpp);
        }
    }
}

template <int Bpp>
void zoomInto(const Image& src, Image& out, double fy, double fx)
{
    const int w = src.width(), h = src.height();
    const double midX = w / 2.0, midY = h / 2.0;
    std::vector<int> xs, x0s;
    std::vector<double> fracs;
    for (int x = 0; x < w; ++x) {
        const double sx = midX + (x - midX) / fx;
        if (!(sx >= 0.0 && sx < double(w - 1))) continue;
        xs.push_back(x);
        x0s.push_back(int(sx));
        fracs.push_back(sx - int(sx));
    }
    for (int y = 0; y < h; ++y) {
        const double sy = midY + (y - midY) / fy;
        if (!(sy >= 0.0 && sy < double(h - 1))) continue;
        const int y0 = int(sy);
        const double wy = sy - y0;
        std::uint8_t* o = out.row(y);
        for (std::size_t k = 0; k < xs.size(); ++k)
            blendPixel<Bpp>(src, x0s[k], y0, fracs[k], wy, o + std::size_t(xs[k]) * Bpp);
    }
}

}  // namespace

void rotatebmp(Image& image, int cx, int cy, double angle)
{
    const double rad = angle * std::numbers::pi / 180.0;
    const double s = std::sin(rad), c = std::cos(rad);
    Image out = image;
    if (image.isGrey())
        rotateInto<1>(image, out, cx, cy, s, c);
    else
        rotateInto<3>(image, out, cx, cy, s, c);
    image = std::move(out);
}

void zoombmp(Image& image, double fy, double fx)
{
    const auto nearOne = [](double f) { return f >= 0.999 && f <= 1.001; };
    if (nearOne(fy) && nearOne(fx)) return;
    Image out = image;
    if (image.isGrey())
        zoomInto<1>(image, out, fy, fx);
    else
        zoomInto<3>(image, out, fy, fx);
    image = std::move(out);
}

void shiftbmp(Image& image, int dx, int dy)
{
    if (dx == 0 && dy == 0) return;
    const std::int64_t w = image.width(), h = image.height();
    const std::int64_t xFrom = std::max<std::int64_t>(0, -std::int64_t(dx));
    const std::int64_t xTo = std::min<std::int64_t>(w, w - dx);
    const std::int64_t yFrom = std::max<std::int64_t>(0, -std::int64_t(dy));
    const std::int64_t yTo = std::min<std::int64_t>(h, h - dy);
    if (xFrom >= xTo || yFrom >= yTo) return;
    const std::size_t bpp = std::size_t(image.bytesPerPixel());
    const std::size_t bytes = std::size_t(xTo - xFrom) * bpp;
    // Walking away from the source rows means every row is read before it is overwritten,
    // so no copy of the picture is needed.
    const auto move = [&](std::int64_t y) {
        std::memmove(image.row(int(y)) + std::size_t(xFrom) * bpp,
                     image.row(int(y + dy)) + std::size_t(xFrom + dx) * bpp, bytes);
    };
    if (dy > 0)
        for (std::int64_t y = yFrom; y < yTo; ++y) move(y);
    else
        for (std::int64_t y = yTo - 1; y >= yFrom; --y) move(y);
}

}  // namespace veltran
