// `rotate`: every pixel of the result, placed at the depth its depth code gives, is turned
// about the z, x and y axes (y once per eye), optionally put into perspective, and drawn into
// the views as a q × q block so that rotation leaves no cracks. Columns and rows are visited
// so that far pixels are drawn first and near ones over them; there is no depth buffer.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "depth3d/channel_planes.h"
#include "depth3d/projection.h"
#include "depth3d/projection_rows.h"
#include "engine/row_clones.h"

namespace veltran {

long double cosdeg(long double a, long double b)
{
    long double s = a + b;
    while (s < 0) s += 360;
    while (s > 360) s -= 360;
    return std::cos(s * kPi / 180);
}

ViewGeometry::ViewGeometry(const ProjectionSettings& settings, int w, int h) : set(settings), width(w), height(h)
{
    cos_x = cosdeg(0, set.x_angle);
    sin_x = -cosdeg(90, set.x_angle);
    cos_z = cosdeg(0, set.z_angle);
    sin_z = -cosdeg(90, set.z_angle);
    cos_r = cosdeg(0, set.view_right);
    sin_r = -cosdeg(90, set.view_right);
    cos_l = cosdeg(0, set.view_left);
    sin_l = -cosdeg(90, set.view_left);
    zlen = (height * set.zaxis_percent + 50) / 100;
    cx = (width + 1) / 2;
    cy = (height + 1) / 2;
    const int s = set.seam;
    fill = s == 0 ? 0
                  : int(std::llrint(s * std::max(std::fabs(sin_x), std::fabs(sin_r)) + static_cast<long double>(s / 3) + 2));
    // Far pixels first. z0 is the depth the order is tested at; unordered depths (NaN) count
    // as "greater", as a plain comparison would leave them.
    const long double z0 = set.stacked_count / 2;
    const long double dRight = project(cx + 5, cy, z0).depth, dLeft = project(cx - 5, cy, z0).depth;
    right_to_left = !(dRight <= dLeft);
    const long double dBelow = project(cx, cy + 5, z0).depth, dAbove = project(cx, cy - 5, z0).depth;
    bottom_to_top = !(dBelow <= dAbove);
}

long double ViewGeometry::depthof(std::uint8_t code) const
{
    return std::nearbyint((static_cast<long double>(code) - 127) / 255 * zlen);
}

ProjectedPoint ViewGeometry::project(int x, int y, long double z) const
{
    const long double X = x - cx, Y = y - cy, Z = z;
    const long double X1 = X * cos_z + Y * sin_z;
    const long double Y1 = Y * cos_z - X * sin_z;
    const long double Y2 = Y1 * cos_x + Z * sin_x;
    const long double Z2 = Z * cos_x - Y1 * sin_x;
    const long double XA = X1 * cos_r - Z2 * sin_r;
    const long double D = Z2 * cos_r + X1 * sin_r;
    const long double XB = X1 * cos_l - Z2 * sin_l;
    ProjectedPoint p;
    p.depth = D;
    p.x_right = std::llrint(cx + XA);
    p.x_left = std::llrint(cx + XB);
    p.h = std::llrint(cy - Y2);
    if (set.perspective > 0.001L && zlen != 0) {
        const long double f = 1 - set.perspective * D / zlen;
        p.h = std::llrint((p.h - cy) * f + cy);
        p.x_right = std::llrint((p.x_right - cx) * f + cx);
        p.x_left = std::llrint((p.x_left - cx) * f + cx);
    }
    p.x_right += set.shift;
    p.x_left -= set.shift;
    return p;
}

namespace {

// Copies n bytes (a few pixels, usually) without a call for the short cases.
inline void copybytes(std::uint8_t* d, const std::uint8_t* src, std::size_t n)
{
    if (n <= 16) {
        if (n >= 8) {
            std::uint64_t a, b;
            std::memcpy(&a, src, 8);
            std::memcpy(&b, src + n - 8, 8);
            std::memcpy(d, &a, 8);
            std::memcpy(d + n - 8, &b, 8);
        } else if (n >= 4) {
            std::uint32_t a, b;
            std::memcpy(&a, src, 4);
            std::memcpy(&b, src + n - 4, 4);
            std::memcpy(d, &a, 4);
            std::memcpy(d + n - 4, &b, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i) d[i] = src[i];
        }
    } else if (n <= 32) {
        struct Sixteen {
            std::uint8_t b[16];
        } a, b;
        std::memcpy(&a, src, 16);
        std::memcpy(&b, src + n - 16, 16);
        std::memcpy(d, &a, 16);
        std::memcpy(d + n - 16, &b, 16);
    } else {
        std::memcpy(d, src, n);
    }
}

// Where the pixels of a row go, per pixel: the target row and the column offset packed into
// one key (equal keys: same row, same offset), or kNotDrawn.
constexpr std::int64_t kNotDrawn = INT64_MIN;

inline std::int64_t drawkey(int t, int offset)
{
    return static_cast<std::int64_t>(t) << 32 | static_cast<std::uint32_t>(offset);
}

// The keys of both views for one row: a pixel reaches the right view when it is projected at
// all and lands inside, and the left view only where it reached the right one.
VELTRAN_ROW_CLONES_AVX2
void rowkeys(int from, int to, const std::int32_t* h, const std::int32_t* xr, const std::int32_t* xl,
             const std::uint8_t* score, bool everyPixel, int limit, int s, int H, int W, int leftWidth, bool stereo,
             std::int64_t* keyRight, std::int64_t* keyLeft)
{
    for (int x = from; x <= to; ++x) {
        const bool right = (everyPixel || score[x] > limit) && s + 1 < h[x] && h[x] < H - s - 2 && s < xr[x] &&
                           xr[x] < W - s - 1;
        const bool left = right && stereo && s < xl[x] && xl[x] < leftWidth - s - 1;
        keyRight[x] = right ? drawkey(H - h[x], xr[x] - x) : kNotDrawn;
        keyLeft[x] = left ? drawkey(H - h[x], xl[x] - x) : kNotDrawn;
    }
}

// The drawing pass of one row into one view. Consecutive pixels that land on consecutive
// columns of the same target row form a run: every write of the run maps a source column to
// the target column at the same distance, so the order of its writes does not matter and the
// run's pixels and blocks are copied as q row pieces at once, clipped like single blocks.
void drawview(const Image& colours, int y, const ViewGeometry& g, Image& view, const std::int64_t* key)
{
    const int W = colours.width();
    const int s = g.set.seam;
    const int q = g.fill;
    const int colStep = g.right_to_left ? -1 : 1;
    const int rowStep = g.bottom_to_top ? -1 : 1;
    const int xFirst = s + 6, xLast = W - s - 6;  // the pixels visited
    const long long vw = view.width(), vh = view.height();
    const std::uint8_t* src = colours.row(y);

    // Copies source columns from..to of the run with its offset into target row t, clipped.
    const auto copy = [&](long long t, long long from, long long to, int offset) {
        if (t < 0 || t >= vh) return;
        from = std::max({from, 0LL, -static_cast<long long>(offset)});
        to = std::min({to, static_cast<long long>(W) - 1, vw - 1 - offset});
        if (from > to) return;
        copybytes(view.row(int(t)) + 3 * (from + offset), src + 3 * from, std::size_t(3 * (to - from + 1)));
    };
    const auto flush = [&](int lo, int hi, std::int64_t k) {
        const int t = int(k >> 32);
        const int offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(k));
        if (q == 0) {
            copy(t, lo, hi, offset);
        } else if (!g.right_to_left) {
            // Blocks cover x − 1 .. x + q − 2 of every pixel x; the first row also the pixels.
            copy(t, lo - 1, std::max(hi, hi + q - 2), offset);
            for (int k = 1; k < q; ++k) copy(t + static_cast<long long>(k) * rowStep, lo - 1, hi + q - 2, offset);
        } else {
            // Blocks cover x + 1 .. x + q; the pixels lie next to them on the first row.
            copy(t, lo, hi + q, offset);
            for (int k = 1; k < q; ++k) copy(t + static_cast<long long>(k) * rowStep, lo + 1, hi + q, offset);
        }
    };

    if (xFirst > xLast) return;
    int x = colStep > 0 ? xFirst : xLast;
    const int stop = colStep > 0 ? xLast + 1 : xFirst - 1;
    while (x != stop) {
        const std::int64_t k = key[x];
        if (k == kNotDrawn) {
            x += colStep;
            continue;
        }
        const int start = x;
        do x += colStep;
        while (x != stop && key[x] == k);
        const int end = x - colStep;
        flush(std::min(start, end), std::max(start, end), k);
    }
}

}  // namespace

void rotate(const Image& colours, const Image& depthindex, const Image& canvas, const ProjectionSettings& settings,
            Image& right, Image& left)
{
    Image depth;
    depth.reshape(depthindex.width(), depthindex.height(), PixelFormat::Grey8);
    for (int y = 0; y < depth.height(); ++y) gatherchannel(depthindex.row(y), depth.width(), 2, depth.row(y));
    rotate(colours, depthindex, depth, canvas, settings, right, left);
}

void rotate(const Image& colours, const Image& depthindex, const Image& depth, const Image& canvas,
            const ProjectionSettings& settings, Image& right, Image& left)
{
    const int W = colours.width(), H = colours.height();
    if (colours.isGrey() || depthindex.isGrey() || depthindex.width() != W || depthindex.height() != H ||
        canvas.width() != W || canvas.height() != H || canvas.isGrey() || !depth.isGrey() || depth.width() != W ||
        depth.height() != H)
        throw std::invalid_argument("rotate: pictures of different sizes or formats");
    // Assigned, not moved: views kept from run to run keep their memory.
    right = canvas;
    if (settings.stereo) left = canvas;
    const ViewGeometry g(settings, W, H);
    const int s = settings.seam;
    const int rowStep = g.bottom_to_top ? -1 : 1;
    const int y0 = g.bottom_to_top ? H - s - 6 : s + 6;

    ProjectedRow row;
    RowProjector projector(g);
    std::vector<std::uint8_t> score(static_cast<std::size_t>(W));
    std::vector<std::int64_t> keyRight(static_cast<std::size_t>(W)), keyLeft(static_cast<std::size_t>(W));
    const int xFirst = s + 6, xLast = W - s - 6;
    for (int y = y0; s + 5 < y && y < H - s - 5; y += rowStep) {
        projector.projectrow(depth.row(y), y, row);
        if (xFirst > xLast) continue;
        gatherchannel(depthindex.row(y), W, 0, score.data());
        rowkeys(xFirst, xLast, row.h.data(), row.x_right.data(), row.x_left.data(), score.data(), settings.every_pixel,
                settings.contrast_limit, s, H, W, left.width(), settings.stereo, keyRight.data(), keyLeft.data());
        drawview(colours, y, g, right, keyRight.data());
        if (settings.stereo) drawview(colours, y, g, left, keyLeft.data());
    }
}

}  // namespace veltran
