// The pixel work of the stereo layouts. Matrices of the anaglyph modes: full and half colour
// take red from the left view and green and blue from the right; Dubois' least-squares
// matrix and the optimised variant of it reduce ghosting with ordinary red-cyan glasses.
#include "depth3d/stereo.h"

#include "depth3d/channel_planes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/errors.h"
#include "engine/pixgraph.h"
#include "engine/row_clones.h"

namespace veltran {

AnaglyphMatrix anaglyphmatrix(AnaglyphMode mode)
{
    switch (mode) {
    case AnaglyphMode::FullColour:
        return {1000, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 1000, 0, /**/ 0, 0, 0, 0, 0, 1000};
    case AnaglyphMode::HalfColour:
        return {299, 587, 114, 0, 0, 0, /**/ 0, 0, 0, 0, 1000, 0, /**/ 0, 0, 0, 0, 0, 1000};
    case AnaglyphMode::Dubois:
        return {456, 500, 176, -43, -87, -2, /**/ -40, -38, -16, 378, 734, -18, /**/ -15, -21, -5, -72, -113, 1226};
    case AnaglyphMode::StereoPhotoMaker:
        break;
    }
    return {606, 400, 126, -43, -88, -2, /**/ -40, -38, -16, 78, 1033, -18, /**/ -15, -21, -5, -72, -113, 1226};
}

namespace {

// The channel of a weighted sum: sum div 1000, 0 below 0 and 255 above 254. The quotient is
// taken in single precision as sum · 0.001 + 0.0005, truncated: below 256 its error stays
// under 0.00005, so the half-thousandth added lifts exact multiples of 1000 over their
// rounding error and never lifts k + 999/1000 to k + 1 (checked for every sum the matrices can
// give). A multiplication keeps the loop in vector lanes where a division would be slow.
inline std::int32_t channel(std::int32_t sum)
{
    const std::int32_t q = std::int32_t(float(sum < 0 ? 0 : sum) * 0.001f + 0.0005f);
    return q > 255 ? 255 : q;
}

// One output channel of a row from the six input planes.
VELTRAN_ROW_CLONES
void mixplane(const int* m, const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
              const std::uint8_t* __restrict c, const std::uint8_t* __restrict d, const std::uint8_t* __restrict e,
              const std::uint8_t* __restrict f, std::uint8_t* __restrict out, int width)
{
    const int w0 = m[0], w1 = m[1], w2 = m[2], w3 = m[3], w4 = m[4], w5 = m[5];
    for (int x = 0; x < width; ++x)
        out[x] = std::uint8_t(channel(w0 * a[x] + w1 * b[x] + w2 * c[x] + w3 * d[x] + w4 * e[x] + w5 * f[x]));
}

}  // namespace

namespace {

void requireSameShape(const Image& a, const Image& b, const char* what)
{
    if (a.width() != b.width() || a.height() != b.height() || a.isGrey() || b.isGrey())
        throw std::invalid_argument(std::string(what) + ": views of different sizes or formats");
}

}  // namespace

void mixviews(const AnaglyphMatrix& m, const Image& left, const Image& right, Image& out)
{
    requireSameShape(left, right, "mixviews");
    const int w = right.width();
    out.reshape(w, right.height());
    // Planes: left red, green, blue, right red, green, blue (the matrix's order), then the
    // output's red, green, blue.
    std::vector<std::uint8_t> planes(std::size_t(9) * std::size_t(w));
    std::uint8_t* p[9];
    for (int k = 0; k < 9; ++k) p[k] = planes.data() + std::size_t(k) * std::size_t(w);
    for (int y = 0; y < right.height(); ++y) {
        splitchannels(left.row(y), w, p[2], p[1], p[0]);
        splitchannels(right.row(y), w, p[5], p[4], p[3]);
        for (int c = 0; c < 3; ++c) mixplane(m.data() + 6 * c, p[0], p[1], p[2], p[3], p[4], p[5], p[6 + c], w);
        joinchannels(out.row(y), w, p[8], p[7], p[6]);
    }
}

void interlaceviews(const Image& a, Image& b)
{
    requireSameShape(a, b, "interlaceviews");
    for (int y = 1; y < b.height() - 1; y += 2) std::memcpy(b.row(y), a.row(y), b.rowBytes());
}

Image stackviews(const Image& a, const Image& b)
{
    requireSameShape(a, b, "stackviews");
    Image out = b;
    const int h = b.height();
    for (int p = 0; p < h - 1; p += 2) {
        std::memcpy(out.row(p / 2), a.row(p), b.rowBytes());
        std::memcpy(out.row(h / 2 + p / 2), b.row(p), b.rowBytes());
    }
    return out;
}

Image sidebyside(const std::vector<const Image*>& views)
{
    if (views.empty()) return Image();
    const int w = views.front()->width(), h = views.front()->height();
    for (const Image* v : views) requireSameShape(*views.front(), *v, "sidebyside");
    const long long total = static_cast<long long>(w) * static_cast<long long>(views.size());
    checkNewPictureSize(total, h, "The views side by side");
    Image out(int(total), h);
    for (int y = 0; y < h; ++y)
        for (std::size_t i = 0; i < views.size(); ++i)
            std::memcpy(out.row(y) + 3 * std::size_t(w) * i, views[i]->row(y), views[i]->rowBytes());
    return out;
}

namespace {

void place(const Image& panel, Image& on, int left, int top)
{
    const int w = std::min(panel.width(), on.width() - left);
    for (int y = 0; y < panel.height() && top + y < on.height(); ++y)
        if (w > 0) std::memcpy(on.row(top + y) + 3 * left, panel.row(y), std::size_t(3 * w));
}

}  // namespace

Image panel4(const Image& right, const Image& left)
{
    requireSameShape(right, left, "panel4");
    const int W = right.width(), H = right.height();
    Image out(W, H);
    if (W < 2 || H < 2) return out;
    // round(W/2) with halves to even, as the panels' size is given.
    const auto half = [](int n) { return n / 2 + ((n % 2 == 1 && (n / 2) % 2 == 1) ? 1 : 0); };
    const int pw = half(W), ph = half(H);
    Image r, l;
    resizebmp(right, r, pw, ph);
    resizebmp(left, l, pw, ph);
    place(r, out, 0, 0);
    place(l, out, W / 2, 0);
    place(l, out, 0, H / 2);
    place(r, out, W / 2, H / 2);
    return out;
}

}  // namespace veltran
