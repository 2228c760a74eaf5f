// `rotate`: every pixel of the result, placed at the depth its depth code gives, is turned
// about the z, x and y axes (y once per eye), optionally put into perspective, and drawn into
// the views as a q × q block so that rotation leaves no cracks. Columns and rows are visited
// so that far pixels are drawn first and near ones over them; there is no depth buffer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "depth3d/projection.h"
#include "depth3d/projection_rows.h"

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

// Copies one q × q block: the pixel's run of q source pixels into q target rows, clipped to
// both pictures. `from` and `to` are the runs' first columns.
void drawblock(const Image& colours, int y, long long from, Image& view, long long to, long long row, int q, int rowStep)
{
    const long long w = view.width(), h = view.height();
    long long begin = 0, end = q;
    begin = std::max({begin, -from, -to});
    end = std::min({end, colours.width() - from, w - to});
    if (begin >= end) return;
    const std::uint8_t* src = colours.row(y) + 3 * (from + begin);
    const std::size_t bytes = std::size_t(3 * (end - begin));
    for (int k = 0; k < q; ++k) {
        const long long t = row + static_cast<long long>(k) * rowStep;
        if (t < 0 || t >= h) continue;
        std::memcpy(view.row(int(t)) + 3 * (to + begin), src, bytes);
    }
}

}  // namespace

void rotate(const Image& colours, const Image& depthindex, Image canvas, const ProjectionSettings& settings,
            Image& right, Image& left)
{
    const int W = colours.width(), H = colours.height();
    if (colours.isGrey() || depthindex.isGrey() || depthindex.width() != W || depthindex.height() != H ||
        canvas.width() != W || canvas.height() != H || canvas.isGrey())
        throw std::invalid_argument("rotate: pictures of different sizes or formats");
    right = std::move(canvas);
    if (settings.stereo) left = right;
    const ViewGeometry g(settings, W, H);
    const int s = settings.seam;
    const int q = g.fill;
    const int colStep = g.right_to_left ? -1 : 1;
    const int rowStep = g.bottom_to_top ? -1 : 1;
    // A block's run starts one pixel behind the pixel in the column order and extends right.
    const int runOffset = g.right_to_left ? 1 : -1;
    const int x0 = g.right_to_left ? W - s - 6 : s + 6;
    const int y0 = g.bottom_to_top ? H - s - 6 : s + 6;

    ProjectedRow row;
    RowProjector projector(g);
    for (int y = y0; s + 5 < y && y < H - s - 5; y += rowStep) {
        projector.projectrow(depthindex.row(y), y, row);
        const std::uint8_t* index = depthindex.row(y);
        const std::uint8_t* src = colours.row(y);
        for (int x = x0; s + 5 < x && x < W - s - 5; x += colStep) {
            if (!settings.every_pixel && index[3 * x] <= settings.contrast_limit) continue;
            const long long h = row.h[std::size_t(x)];
            const long long xr = row.x_right[std::size_t(x)];
            if (!(s + 1 < h && h < H - s - 2 && s < xr && xr < W - s - 1)) continue;
            const long long t = H - h;
            std::memcpy(right.row(int(t)) + 3 * xr, src + 3 * x, 3);
            if (q > 0) drawblock(colours, y, x + runOffset, right, xr + runOffset, t, q, rowStep);
            if (!settings.stereo) continue;
            const long long xl = row.x_left[std::size_t(x)];
            if (!(s < xl && xl < left.width() - s - 1)) continue;
            std::memcpy(left.row(int(t)) + 3 * xl, src + 3 * x, 3);
            if (q > 0) drawblock(colours, y, x + runOffset, left, xl + runOffset, t, q, rowStep);
        }
    }
}

}  // namespace veltran
