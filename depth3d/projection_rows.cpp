// The row projection computes in double precision, several pixels at a time, and checks every
// rounding it makes: a value that lies within a millionth of a half-way point, where double
// and 80-bit arithmetic could round apart, is computed again literally in 80-bit arithmetic.
// Elsewhere the two agree, since both stay within 1e-9 of the exact value for any picture
// size, so the views are those of the literal projection byte for byte.
#include "depth3d/projection_rows.h"

#include <cmath>

#include "engine/row_clones.h"

namespace veltran {

namespace {

constexpr double kDoubt = 1e-6;

struct RowMath {
    double cx, cy, cosx, sinx, cosz, sinz, cosr, sinr, cosl, sinl, p, zlen;
    bool perspective;
};

// Rounded to nearest, halves to even, and whether the value lies too close to a half-way
// point for double precision to decide (or is so large, or not a number, that the literal
// computation should say what it becomes).
inline double roundchecked(double v, std::uint8_t& doubt)
{
    const double r = std::nearbyint(v);
    doubt |= std::uint8_t((std::fabs(std::fabs(v - r) - 0.5) < kDoubt) | !(std::fabs(v) <= 1e7));
    return r;
}

VELTRAN_ROW_CLONES
void rowmath(const RowMath& m, int n, double y, const double* z, double* vr, double* vl, double* vh,
             std::uint8_t* doubt)
{
    const double Y = y - m.cy;
    const double Ysz = Y * m.sinz, Ycz = Y * m.cosz;
    for (int x = 0; x < n; ++x) {
        const double X = double(x) - m.cx;
        const double X1 = X * m.cosz + Ysz;
        const double Y1 = Ycz - X * m.sinz;
        const double Y2 = Y1 * m.cosx + z[x] * m.sinx;
        const double Z2 = z[x] * m.cosx - Y1 * m.sinx;
        const double XA = X1 * m.cosr - Z2 * m.sinr;
        const double D = Z2 * m.cosr + X1 * m.sinr;
        const double XB = X1 * m.cosl - Z2 * m.sinl;
        std::uint8_t dbt = 0;
        double xr = roundchecked(m.cx + XA, dbt);
        double xl = roundchecked(m.cx + XB, dbt);
        double h = roundchecked(m.cy - Y2, dbt);
        if (m.perspective) {
            const double f = 1 - m.p * D / m.zlen;
            h = roundchecked((h - m.cy) * f + m.cy, dbt);
            xr = roundchecked((xr - m.cx) * f + m.cx, dbt);
            xl = roundchecked((xl - m.cx) * f + m.cx, dbt);
        }
        vr[x] = xr;
        vl[x] = xl;
        vh[x] = h;
        doubt[x] = dbt;
    }
}

}  // namespace

RowProjector::RowProjector(const ViewGeometry& geometry) : g_(geometry)
{
    for (int code = 0; code < 256; ++code) depth_[code] = double(g_.depthof(std::uint8_t(code)));
    const std::size_t n = std::size_t(g_.width);
    z_.resize(n);
    vr_.resize(n);
    vl_.resize(n);
    vh_.resize(n);
    doubt_.resize(n);
}

void RowProjector::projectrow(const std::uint8_t* indexRow, int y, ProjectedRow& out)
{
    const int n = g_.width;
    const std::size_t size = std::size_t(n);
    out.x_right.resize(size);
    out.x_left.resize(size);
    out.h.resize(size);
    for (int x = 0; x < n; ++x) z_[std::size_t(x)] = depth_[indexRow[3 * x + 2]];
    RowMath m{double(g_.cx),          double(g_.cy),          double(g_.cos_x), double(g_.sin_x),
              double(g_.cos_z),       double(g_.sin_z),       double(g_.cos_r), double(g_.sin_r),
              double(g_.cos_l),       double(g_.sin_l),       double(g_.set.perspective), double(g_.zlen),
              g_.set.perspective > 0.001L && g_.zlen != 0};
    rowmath(m, n, double(y), z_.data(), vr_.data(), vl_.data(), vh_.data(), doubt_.data());
    const long long shift = g_.set.shift;
    for (std::size_t x = 0; x < size; ++x) {
        if (doubt_[x]) {
            const ProjectedPoint p = g_.project(int(x), y, g_.depthof(indexRow[3 * x + 2]));
            out.x_right[x] = p.x_right;
            out.x_left[x] = p.x_left;
            out.h[x] = p.h;
        } else {
            out.x_right[x] = static_cast<long long>(vr_[x]) + shift;
            out.x_left[x] = static_cast<long long>(vl_[x]) - shift;
            out.h[x] = static_cast<long long>(vh_[x]);
        }
    }
}

}  // namespace veltran
