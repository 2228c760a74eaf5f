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
inline double roundchecked(double v, std::int32_t& doubt)
{
    // |v − r| never exceeds one half; near it, v lies near a half-way point.
    const double r = (v + kRound) - kRound;
    doubt |= std::int32_t(std::fabs(v - r) > 0.5 - kDoubt) | std::int32_t(!(std::fabs(v) <= kLarge));
    return r;
}

// A value that converts to a whole number safely, whatever it is (not a number included).
inline double bounded(double v)
{
    v = v > -1e9 ? v : -1e9;
    return v < 1e9 ? v : 1e9;
}

// The projection of a row rearranged for speed (double rounding errors stay far below the
// doubt margin, so any arrangement decides alike): with X = x − cx and Y = y − cy,
//   column right = cx + X1·cosβ_R + Y1·sinα·sinβ_R − z·cosα·sinβ_R   (left likewise),
//   height        = cy − Y1·cosα − z·sinα,
//   depth D       = X1·sinβ_R − Y1·sinα·cosβ_R + z·cosα·cosβ_R,
// where X1 and Y1 are the pixel turned about the z axis.
template <bool Perspective>
VELTRAN_ROW_CLONES void rowmath(const RowMath& m, int n, double y, const double* z, std::int32_t* xr, std::int32_t* xl,
                                std::int32_t* hh, std::int32_t* doubt)
{
    const double Y = y - m.cy;
    const double Ysz = Y * m.sinz, Ycz = Y * m.cosz;
    const double sxsr = m.sinx * m.sinr, sxsl = m.sinx * m.sinl, sxcr = m.sinx * m.cosr;
    const double kr = -m.cosx * m.sinr, kl = -m.cosx * m.sinl, kd = m.cosx * m.cosr;
    for (int x = 0; x < n; ++x) {
        const double X = double(x) - m.cx;
        const double X1 = X * m.cosz + Ysz;
        const double Y1 = Ycz - X * m.sinz;
        const double zx = z[x];
        std::int32_t dbt = 0;
        double vr = roundchecked(m.cx + X1 * m.cosr + Y1 * sxsr + zx * kr, dbt);
        double vl = roundchecked(m.cx + X1 * m.cosl + Y1 * sxsl + zx * kl, dbt);
        double vh = roundchecked(m.cy - Y1 * m.cosx - zx * m.sinx, dbt);
        if constexpr (Perspective) {
            const double D = X1 * m.sinr - Y1 * sxcr + zx * kd;
            const double f = 1 - m.p * D / m.zlen;
            vh = roundchecked((vh - m.cy) * f + m.cy, dbt);
            vr = roundchecked((vr - m.cx) * f + m.cx, dbt);
            vl = roundchecked((vl - m.cx) * f + m.cx, dbt);
        }
        // Doubtful values are replaced afterwards; the others are whole and small.
        xr[x] = std::int32_t(bounded(vr + m.shift));
        xl[x] = std::int32_t(bounded(vl - m.shift));
        hh[x] = std::int32_t(bounded(vh));
        doubt[x] = dbt;
    }
}

std::int32_t held(long long v)
{
    constexpr long long limit = 1LL << 30;
    return std::int32_t(v < -limit ? -limit : v > limit ? limit : v);
}

}  // namespace

PointProjector::PointProjector(const ViewGeometry& g)
    : g_(g), cx_(g.cx), cy_(g.cy), cosx_(double(g.cos_x)), sinx_(double(g.sin_x)), cosz_(double(g.cos_z)),
      sinz_(double(g.sin_z)), cosr_(double(g.cos_r)), sinr_(double(g.sin_r)), cosl_(double(g.cos_l)),
      sinl_(double(g.sin_l)), p_(double(g.set.perspective)), zlen_(g.zlen),
      perspective_(g.set.perspective > 0.001L && g.zlen != 0)
{
}

void PointProjector::place(int x, int y, long double z, std::int32_t& xr, std::int32_t& xl, std::int32_t& h) const
{
    place(x, y, &z, 1, &xr, &xl, &h);
}

void PointProjector::place(int x, int y, const long double* z, int count, std::int32_t* xr, std::int32_t* xl,
                           std::int32_t* h) const
{
    const double X = x - cx_, Y = y - cy_;
    const double X1 = X * cosz_ + Y * sinz_;
    const double Y1 = Y * cosz_ - X * sinz_;
    const double baseR = cx_ + X1 * cosr_ + Y1 * sinx_ * sinr_, kr = -cosx_ * sinr_;
    const double baseL = cx_ + X1 * cosl_ + Y1 * sinx_ * sinl_, kl = -cosx_ * sinl_;
    const double baseH = cy_ - Y1 * cosx_, kh = -sinx_;
    const double baseD = X1 * sinr_ - Y1 * sinx_ * cosr_, kd = cosx_ * cosr_;
    const double shift = std::clamp(g_.set.shift, -(1 << 29), 1 << 29);
    for (int i = 0; i < count; ++i) {
        const double zd = double(z[i]);
        std::int32_t dbt = 0;
        double vr = roundchecked(baseR + zd * kr, dbt);
        double vl = roundchecked(baseL + zd * kl, dbt);
        double vh = roundchecked(baseH + zd * kh, dbt);
        if (perspective_) {
            const double f = 1 - p_ * (baseD + zd * kd) / zlen_;
            vh = roundchecked((vh - cy_) * f + cy_, dbt);
            vr = roundchecked((vr - cx_) * f + cx_, dbt);
            vl = roundchecked((vl - cx_) * f + cx_, dbt);
        }
        if (dbt) {
            const ProjectedPoint p = g_.project(x, y, z[i]);
            xr[i] = held(p.x_right);
            xl[i] = held(p.x_left);
            h[i] = held(p.h);
        } else {
            xr[i] = std::int32_t(vr + shift);
            xl[i] = std::int32_t(vl - shift);
            h[i] = std::int32_t(vh);
        }
    }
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
    const std::int32_t shift = std::int32_t(std::clamp(g_.set.shift, -(1 << 29), 1 << 29));
    const RowMath m{double(g_.cx),    double(g_.cy),    double(g_.cos_x),           double(g_.sin_x),
                    double(g_.cos_z), double(g_.sin_z), double(g_.cos_r),           double(g_.sin_r),
                    double(g_.cos_l), double(g_.sin_l), double(g_.set.perspective), double(g_.zlen),
                    double(shift)};
    if (g_.set.perspective > 0.001L && g_.zlen != 0)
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
