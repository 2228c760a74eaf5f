// Row kernels of the contrast map: Laplace sums and their levels, the 3×3 smoothing and the
// coarse 7×7 spread. All sums are small integers kept in 16-bit lanes, so the loops vectorise;
// processors with AVX2 get a second build of each loop that runs twice as wide.
#include "engine/contrast_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/pixgraph_detail.h"
#include "engine/row_clones.h"


namespace veltran::detail {

void laplacelevels(double factor, std::uint8_t (&level)[kMaxLaplaceSum + 1])
{
    const double m = 0.45 * factor;
    for (int s = 0; s <= kMaxLaplaceSum; ++s) {
        const double v = roundEven(double(s) * m);
        level[s] = v > 254.0 ? 255 : v >= 0.0 ? std::uint8_t(v) : 0;
    }
}

namespace {

VELTRAN_ROW_CLONES void laplacesums(ContrastRow u, ContrastRow c, ContrastRow d, std::uint16_t* __restrict sums,
                                    int from, int to, int r)
{
    for (int x = from; x < to; ++x) {
        const int l = x - r, rt = x + r;
        const int ul = u[l], ux = u[x], ur = u[rt], cl = c[l], cx = c[x], cr = c[rt], dl = d[l], dx = d[x], dr = d[rt];
        sums[x] = std::uint16_t(std::abs(ul + ur - 2 * ux) + 3 * std::abs(cl + cr - 2 * cx) + std::abs(dl + dr - 2 * dx) +
                                std::abs(ul + dl - 2 * cl) + 3 * std::abs(ux + dx - 2 * cx) + std::abs(ur + dr - 2 * cr));
    }
}

}  // namespace

void laplacerow(ContrastRow u, ContrastRow c, ContrastRow d, const std::uint8_t* level, std::uint16_t* sums,
                std::uint8_t* __restrict out, int from, int to, int r)
{
    laplacesums(u, c, d, sums, from, to, r);
    for (int x = from; x < to; ++x) out[x] = level[sums[x]];
}

VELTRAN_ROW_CLONES void smoothrow(ContrastRow up, ContrastRow mid, ContrastRow dn, std::uint8_t* __restrict out,
                                  int from, int to, int d)
{
    for (int x = from; x < to; ++x) {
        const unsigned corners = unsigned(up[x - d]) + up[x + d] + dn[x - d] + dn[x + d];
        const unsigned sides = unsigned(up[x]) + dn[x] + mid[x - d] + mid[x + d];
        out[x] = std::uint8_t(std::uint16_t(corners * 2 + sides * 3 + mid[x] * 12u + 16) >> 5);
    }
}

VELTRAN_ROW_CLONES void spreadrow(const std::uint8_t* const m[7], std::uint8_t* __restrict out, int from, int to, int g)
{
    ContrastRow m3 = m[0];
    ContrastRow m2 = m[1];
    ContrastRow m1 = m[2];
    ContrastRow c = m[3];
    ContrastRow p1 = m[4];
    ContrastRow p2 = m[5];
    ContrastRow p3 = m[6];
    for (int x = from; x < to; ++x) {
        // At most 92 · 255 = 23460, so the sum and its quotient fit 16 bits.
        const std::uint16_t s = std::uint16_t(
            8u * c[x] + 6u * (m1[x] + c[x - g] + c[x + g] + p1[x]) +
            5u * (m1[x - g] + m1[x + g] + p1[x - g] + p1[x + g]) + 4u * (m2[x] + c[x - 2 * g] + c[x + 2 * g] + p2[x]) +
            3u * (m3[x] + p3[x] + m2[x - 2 * g] + m2[x + 2 * g] + c[x - 3 * g] + c[x + 3 * g] + p2[x - 2 * g] + p2[x + 2 * g]));
        out[x] = std::uint8_t(s / 92u);
    }
}

VELTRAN_ROW_CLONES void interleaverow(ContrastRow blue, ContrastRow green, ContrastRow red, std::uint8_t* __restrict out,
                                      int width)
{
    for (int x = 0; x < width; ++x) {
        out[3 * x] = blue[x];
        out[3 * x + 1] = green[x];
        out[3 * x + 2] = red[x];
    }
}

int spreadstep(int width, int height, int divisor, int fixed_filter)
{
    // Fixed filters 11..13 weight only the coarse scale; they also make it coarser.
    const int f = std::min(fixed_filter, 13);
    if (f > 10) divisor -= (f - 10) * 80;
    if (divisor < 1) throw std::invalid_argument("spreadcontrast: divisor below 1");
    const double diagonal = std::sqrt(double(std::int64_t(width) * width + std::int64_t(height) * height));
    return std::max(1, int(roundEven(diagonal) / divisor));
}

}  // namespace veltran::detail
