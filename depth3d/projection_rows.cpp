// The row projection computes in double precision, several pixels at a time, and checks every
// rounding it makes: a value that lies within a millionth of a half-way point, where double
// and 80-bit arithmetic could round apart, is computed again literally in 80-bit arithmetic.
// Elsewhere the two agree, since both stay within 1e-9 of the exact value for any picture
// size, so the views are those of the literal projection byte for byte.
#include "depth3d/projection_rows.h"

#include <algorithm>
#include <cmath>

#include "engine/row_clones.h"

namespace veltran {

namespace {

constexpr double kDoubt = 1e-6;
constexpr double kLarge = 1e7;
// Adding and taking away 1.5 · 2^52 rounds a double below 2^51 to the nearest whole number,
// halves to even, in any vector lane.
constexpr double kRound = 6755399441055744.0;

struct RowMath {
    double cx, cy, cosx, sinx, cosz, sinz, cosr, sinr, cosl, sinl, p, zlen;
    double shift;
};

// Rounded to nearest, halves to even; `doubt` becomes non-zero when the value lies too close
// to a half-way point for double precision to decide, or is so large (or not a number) that
// the literal computation should say what it becomes.
// The doubt is as wide as the values, so its vector lanes stay in step with theirs.
inline double roundchecked(double v, std::int64_t& doubt)
{
    // |v − r| never exceeds one half; near it, v lies near a half-way point.
    const double r = (v + kRound) - kRound;
    doubt |= std::int64_t(std::fabs(v - r) > 0.5 - kDoubt) | std::int64_t(!(std::fabs(v) <= kLarge));
    return r;
}

// A value that converts to a whole number safely, whatever it is (not a number included).
inline double bounded(double v)
{
    v = v > -1e9 ? v : -1e9;
    return v < 1e9 ? v : 1e9;
}

// The projection of a point rearranged for speed (double rounding errors stay far below the
// doubt margin, so any arrangement decides alike): with X = x − cx and Y = y − cy,
//   column right = cx + X1·cosβ_R + Y1·sinα·sinβ_R − z·cosα·sinβ_R   (left likewise),
//   height        = cy − Y1·cosα − z·sinα,
// where X1 and Y1 are the pixel turned about the z axis.
struct RowTerms {
    double Ysz, Ycz, sxsr, sxsl, sxcr, kr, kl, kd;
    RowTerms(const struct RowMath& m, double y);
};

RowTerms::RowTerms(const RowMath& m, double y)
    : Ysz((y - m.cy) * m.sinz), Ycz((y - m.cy) * m.cosz), sxsr(m.sinx * m.sinr), sxsl(m.sinx * m.sinl),
      sxcr(m.sinx * m.cosr), kr(-m.cosx * m.sinr), kl(-m.cosx * m.sinl), kd(m.cosx * m.cosr)
{
}

// One point: depth D = X1·sinβ_R − Y1·sinα·cosβ_R + z·cosα·cosβ_R scales the perspective.
template <bool Perspective>
inline void pointmath(const RowMath& m, const RowTerms& t, double x, double zx, std::int32_t& xr, std::int32_t& xl,
                      std::int32_t& hh, std::int64_t& doubt)
{
    const double X = x - m.cx;
    const double X1 = X * m.cosz + t.Ysz;
    const double Y1 = t.Ycz - X * m.sinz;
    std::int64_t dbt = 0;
    double vr = roundchecked(m.cx + X1 * m.cosr + Y1 * t.sxsr + zx * t.kr, dbt);
    double vl = roundchecked(m.cx + X1 * m.cosl + Y1 * t.sxsl + zx * t.kl, dbt);
    double vh = roundchecked(m.cy - Y1 * m.cosx - zx * m.sinx, dbt);
    if constexpr (Perspective) {
        const double D = X1 * m.sinr - Y1 * t.sxcr + zx * t.kd;
        const double f = 1 - m.p * D / m.zlen;
        vh = roundchecked((vh - m.cy) * f + m.cy, dbt);
        vr = roundchecked((vr - m.cx) * f + m.cx, dbt);
        vl = roundchecked((vl - m.cx) * f + m.cx, dbt);
    }
    // Doubtful values are replaced afterwards; the others are whole and small.
    xr = std::int32_t(bounded(vr + m.shift));
    xl = std::int32_t(bounded(vl - m.shift));
    hh = std::int32_t(bounded(vh));
    doubt = dbt;
}

// Every pixel of row y, each at its own depth.
template <bool Perspective>
VELTRAN_ROW_CLONES void rowmath(const RowMath& m, int n, double y, const double* z, std::int32_t* xr, std::int32_t* xl,
                                std::int32_t* hh, std::int64_t* doubt)
{
    const RowTerms t(m, y);
    for (int x = 0; x < n; ++x) pointmath<Perspective>(m, t, double(x), z[x], xr[x], xl[x], hh[x], doubt[x]);
}

// Listed pixels of row y, all at one depth.
template <bool Perspective>
VELTRAN_ROW_CLONES void listmath(const RowMath& m, int n, double y, const std::int32_t* xs, double z, std::int32_t* xr,
                                 std::int32_t* xl, std::int32_t* hh, std::int64_t* doubt)
{
    const RowTerms t(m, y);
    for (int p = 0; p < n; ++p) pointmath<Perspective>(m, t, double(xs[p]), z, xr[p], xl[p], hh[p], doubt[p]);
}

// The pixel's part of each place without perspective: cx + X1·cosβ_R + Y1·sinα·sinβ_R (and
// left), cy − Y1·cosα.
VELTRAN_ROW_CLONES void pixelterms(const RowMath& m, int n, double y, const std::int32_t* xs, double* right, double* left,
                                   double* height)
{
    const RowTerms t(m, y);
    for (int p = 0; p < n; ++p) {
        const double X = double(xs[p]) - m.cx;
        const double X1 = X * m.cosz + t.Ysz;
        const double Y1 = t.Ycz - X * m.sinz;
        right[p] = m.cx + X1 * m.cosr + Y1 * t.sxsr;
        left[p] = m.cx + X1 * m.cosl + Y1 * t.sxsl;
        height[p] = m.cy - Y1 * m.cosx;
    }
}

// The places at one depth from the pixels' parts and the depth's.
VELTRAN_ROW_CLONES void depthsum(const RowMath& m, int n, const double* right, const double* left, const double* height,
                                 double dr, double dl, double dh, std::int32_t* xr, std::int32_t* xl, std::int32_t* hh,
                                 std::int64_t* doubt)
{
    for (int p = 0; p < n; ++p) {
        std::int64_t dbt = 0;
        const double vr = roundchecked(right[p] + dr, dbt);
        const double vl = roundchecked(left[p] + dl, dbt);
        const double vh = roundchecked(height[p] + dh, dbt);
        xr[p] = std::int32_t(bounded(vr + m.shift));
        xl[p] = std::int32_t(bounded(vl - m.shift));
        hh[p] = std::int32_t(bounded(vh));
        doubt[p] = dbt;
    }
}

RowMath rowmathof(const ViewGeometry& g)
{
    const std::int32_t shift = std::int32_t(std::clamp(g.set.shift, -(1 << 29), 1 << 29));
    return RowMath{double(g.cx),    double(g.cy),    double(g.cos_x),           double(g.sin_x),
                   double(g.cos_z), double(g.sin_z), double(g.cos_r),           double(g.sin_r),
                   double(g.cos_l), double(g.sin_l), double(g.set.perspective), double(g.zlen),
                   double(shift)};
}

bool perspectiveof(const ViewGeometry& g) { return g.set.perspective > 0.001L && g.zlen != 0; }

std::int32_t held(long long v)
{
    constexpr long long limit = 1LL << 30;
    return std::int32_t(v < -limit ? -limit : v > limit ? limit : v);
}

}  // namespace

namespace {

// The places of n listed pixels that lay in doubt in double precision, found literally.
void redodoubts(const ViewGeometry& g, int y, const std::int32_t* xs, int n, long double z,
                const PointProjector::Places& out)
{
    for (int p = 0; p < n; ++p) {
        if (!out.doubt[p]) continue;
        const ProjectedPoint q = g.project(xs[p], y, z);
        out.xr[p] = held(q.x_right);
        out.xl[p] = held(q.x_left);
        out.h[p] = held(q.h);
    }
}

}  // namespace

PointProjector::PointProjector(const ViewGeometry& g) : g_(g), perspective_(perspectiveof(g)) {}

void PointProjector::placeeach(int y, const std::int32_t* xs, int n, long double z, std::int32_t* xr, std::int32_t* xl,
                               std::int32_t* h, std::int64_t* doubt) const
{
    const RowMath m = rowmathof(g_);
    if (perspective_)
        listmath<true>(m, n, double(y), xs, double(z), xr, xl, h, doubt);
    else
        listmath<false>(m, n, double(y), xs, double(z), xr, xl, h, doubt);
    redodoubts(g_, y, xs, n, z, {xr, xl, h, doubt});
}

void PointProjector::placeat(int y, const std::int32_t* xs, int n, const long double* z, int count,
                             const Places* out)
{
    if (perspective_) {
        for (int i = 0; i < count; ++i) placeeach(y, xs, n, z[i], out[i].xr, out[i].xl, out[i].h, out[i].doubt);
        return;
    }
    // Without perspective each place is a sum of a term of the pixel and one of the depth, so
    // the pixels' terms serve every depth.
    const RowMath m = rowmathof(g_);
    bases_.resize(3 * std::size_t(n));
    double *right = bases_.data(), *left = right + n, *height = left + n;
    pixelterms(m, n, double(y), xs, right, left, height);
    const RowTerms t(m, double(y));
    for (int i = 0; i < count; ++i) {
        const double zd = double(z[i]);
        depthsum(m, n, right, left, height, zd * t.kr, zd * t.kl, -zd * m.sinx, out[i].xr, out[i].xl, out[i].h,
                 out[i].doubt);
        redodoubts(g_, y, xs, n, z[i], out[i]);
    }
}

void PointProjector::placetwo(int y, const std::int32_t* xs, int n, long double za, long double zb, Places a,
                              Places b)
{
    const long double z[2] = {za, zb};
    const Places out[2] = {a, b};
    placeat(y, xs, n, z, 2, out);
}

void PointProjector::placecolumns(int y, const std::int32_t* xs, int n, const long double* z, int count,
                                  std::int32_t* xr, std::int32_t* xl, std::int32_t* h)
{
    wide_.resize(std::size_t(n) * std::size_t(count));
    columns_.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::size_t at = std::size_t(i) * std::size_t(n);
        columns_[std::size_t(i)] = {xr + at, xl + at, h + at, wide_.data() + at};
    }
    placeat(y, xs, n, z, count, columns_.data());
}

RowProjector::RowProjector(const ViewGeometry& geometry) : g_(geometry)
{
    for (int code = 0; code < 256; ++code) depth_[code] = double(g_.depthof(std::uint8_t(code)));
    z_.resize(std::size_t(g_.width));
    doubt_.resize(std::size_t(g_.width));
}

void RowProjector::projectrow(const std::uint8_t* codes, int y, ProjectedRow& out)
{
    for (int x = 0; x < g_.width; ++x) z_[std::size_t(x)] = depth_[codes[x]];
    compute(y, out);
    fixdoubts(y, codes, nullptr, out);
}

void RowProjector::projectrow(long double z, int y, ProjectedRow& out)
{
    std::fill(z_.begin(), z_.end(), double(z));
    compute(y, out);
    fixdoubts(y, nullptr, &z, out);
}

void RowProjector::compute(int y, ProjectedRow& out)
{
    const std::size_t size = std::size_t(g_.width);
    out.x_right.resize(size);
    out.x_left.resize(size);
    out.h.resize(size);
    const RowMath m = rowmathof(g_);
    if (perspectiveof(g_))
        rowmath<true>(m, g_.width, double(y), z_.data(), out.x_right.data(), out.x_left.data(), out.h.data(), doubt_.data());
    else
        rowmath<false>(m, g_.width, double(y), z_.data(), out.x_right.data(), out.x_left.data(), out.h.data(), doubt_.data());
}

void RowProjector::fixdoubts(int y, const std::uint8_t* codes, const long double* z, ProjectedRow& out)
{
    for (std::size_t x = 0; x < std::size_t(g_.width); ++x) {
        if (!doubt_[x]) continue;
        const ProjectedPoint p = g_.project(int(x), y, z ? *z : g_.depthof(codes[x]));
        out.x_right[x] = held(p.x_right);
        out.x_left[x] = held(p.x_left);
        out.h[x] = held(p.h);
    }
}

}  // namespace veltran
