// The local-contrast (sharpness) map of a source frame: Laplace measures at two radii,
// smoothed, and a wide spread of the medium one, in the map's blue, green and red bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

namespace {

// The largest Laplace sum: six second differences of at most 510, weighted 1 + 3 + 1 + 1 + 3 + 1.
constexpr int kMaxLaplaceSum = 10 * 510;

// A window of consecutive rows of one map channel, copied out before the pass overwrites
// them, so a pass reads the map as it was without copying the whole picture.
class ChannelRows {
public:
    ChannelRows(const Image& map, int channel, int rows)
        : map_(map), channel_(channel), rows_(rows), width_(std::size_t(map.width())),
          data_(std::size_t(rows) * width_)
    {
    }
    void load(int y)
    {
        const std::uint8_t* s = map_.row(y) + channel_;
        std::uint8_t* d = data_.data() + std::size_t(y % rows_) * width_;
        for (std::size_t x = 0; x < width_; ++x) d[x] = s[3 * x];
    }
    const std::uint8_t* operator[](int y) const { return data_.data() + std::size_t(y % rows_) * width_; }

private:
    const Image& map_;
    int channel_;
    int rows_;
    std::size_t width_;
    std::vector<std::uint8_t> data_;
};

using Row = const std::uint8_t* __restrict;

// One row of the coarse spread: the 7×7 kernel over rows and columns g apart, weights
// 8, 6, 5, 4, 3 by ring, summing to 92.
void spreadRow(Row m3, Row m2, Row m1, Row c, Row p1, Row p2, Row p3, std::uint8_t* __restrict out,
               int from, int to, int g)
{
    for (int x = from; x < to; ++x) {
        const unsigned s = 8u * c[x] + 6u * (m1[x] + c[x - g] + c[x + g] + p1[x]) +
                           5u * (m1[x - g] + m1[x + g] + p1[x - g] + p1[x + g]) +
                           4u * (m2[x] + c[x - 2 * g] + c[x + 2 * g] + p2[x]) +
                           3u * (m3[x] + p3[x] + m2[x - 2 * g] + m2[x + 2 * g] + c[x - 3 * g] +
                                 c[x + 3 * g] + p2[x - 2 * g] + p2[x + 2 * g]);
        out[x] = std::uint8_t(s / 92u);
    }
}

void requireMapOf(const Image& map, int width, int height, int channel, const char* what)
{
    if (map.isGrey() || map.width() != width || map.height() != height)
        throw std::invalid_argument(std::string(what) + ": the map must be a 24-bit picture of the source's size");
    if (channel < 0 || channel > 2) throw std::invalid_argument(std::string(what) + ": channel outside 0..2");
}

}  // namespace

void laplacecontrast(const Image& grey, Image& map, int radius, int channel, double factor)
{
    if (!grey.isGrey()) throw std::invalid_argument("laplacecontrast: needs a grey picture");
    requireMapOf(map, grey.width(), grey.height(), channel, "laplacecontrast");
    const int w = grey.width(), h = grey.height(), r = radius;
    if (r < 0 || w - 1 - r < r || h - 1 - r < r) return;

    // The sum is a small integer, so round(sum · m) is looked up. A negative factor (a strong
    // preference setting) would give negative values; they become 0 instead of wrapping.
    const double m = 0.45 * factor;
    std::uint8_t level[kMaxLaplaceSum + 1];
    for (int s = 0; s <= kMaxLaplaceSum; ++s) {
        const double v = detail::roundEven(double(s) * m);
        level[s] = v > 254.0 ? 255 : v >= 0.0 ? std::uint8_t(v) : 0;
    }

    std::vector<std::uint16_t> sums(static_cast<std::size_t>(w));
    for (int y = r; y < h - r; ++y) {
        const std::uint8_t *u = grey.row(y - r), *c = grey.row(y), *d = grey.row(y + r);
        for (int x = r; x < w - r; ++x) {
            const int l = x - r, rt = x + r;
            sums[std::size_t(x)] = std::uint16_t(
                std::abs(u[l] + u[rt] - 2 * u[x]) + 3 * std::abs(c[l] + c[rt] - 2 * c[x]) +
                std::abs(d[l] + d[rt] - 2 * d[x]) + std::abs(u[l] + d[l] - 2 * c[l]) +
                3 * std::abs(u[x] + d[x] - 2 * c[x]) + std::abs(u[rt] + d[rt] - 2 * c[rt]));
        }
        std::uint8_t* out = map.row(y) + channel;
        for (int x = r; x < w - r; ++x) out[3 * x] = level[sums[std::size_t(x)]];
    }
}

void smoothcontrast(Image& map)
{
    if (map.isGrey()) throw std::invalid_argument("smoothcontrast: needs a 24-bit map");
    const int w = map.width(), h = map.height();
    // Step d smooths channel d − 1; each reads only its own channel as it was on entry.
    for (int d = 1; d <= 2; ++d) {
        if (w - 1 - d < d || h - 1 - d < d) continue;
        ChannelRows before(map, d - 1, 2 * d + 1);
        for (int y = 0; y < 2 * d; ++y) before.load(y);
        for (int y = d; y < h - d; ++y) {
            before.load(y + d);
            const std::uint8_t *up = before[y - d], *mid = before[y], *dn = before[y + d];
            std::uint8_t* out = map.row(y) + (d - 1);
            for (int x = d; x < w - d; ++x) {
                const int corners = up[x - d] + up[x + d] + dn[x - d] + dn[x + d];
                const int sides = up[x] + dn[x] + mid[x - d] + mid[x + d];
                out[3 * x] = std::uint8_t(unsigned(corners * 2 + sides * 3 + mid[x] * 12 + 16) >> 5);
            }
        }
    }
}

void spreadcontrast(Image& map, int divisor, int channel, int fixed_filter)
{
    requireMapOf(map, map.width(), map.height(), channel, "spreadcontrast");
    // Fixed filters 11..13 weight only the coarse scale; they also make it coarser.
    const int f = std::min(fixed_filter, 13);
    if (f > 10) divisor -= (f - 10) * 80;
    if (divisor < 1) throw std::invalid_argument("spreadcontrast: divisor below 1");
    const int w = map.width(), h = map.height();
    const double diagonal = std::sqrt(double(std::int64_t(w) * w + std::int64_t(h) * h));
    const int g = std::max(1, int(detail::roundEven(diagonal) / divisor));
    const int reach = 3 * g;
    if (w - 1 - reach < reach || h - 1 - reach < reach) return;

    ChannelRows mid(map, 1, 2 * reach + 1);
    std::vector<std::uint8_t> spread(static_cast<std::size_t>(w));
    for (int y = 0; y < 2 * reach; ++y) mid.load(y);
    for (int y = reach; y < h - reach; ++y) {
        mid.load(y + reach);
        spreadRow(mid[y - 3 * g], mid[y - 2 * g], mid[y - g], mid[y], mid[y + g], mid[y + 2 * g],
                  mid[y + 3 * g], spread.data(), reach, w - reach, g);
        std::uint8_t* out = map.row(y) + channel;
        for (int x = reach; x < w - reach; ++x) out[3 * x] = spread[std::size_t(x)];
    }
}

void contrastmap(const Image& src, Image& map, double factor, int fixed_filter)
{
    // The grey picture is taken before the map is cleared, so map may even be src itself.
    Image grey;
    greybmp(src, grey);
    map.reshape(src.width(), src.height(), PixelFormat::Bgr24);
    fillbmp(map, 0);
    laplacecontrast(grey, map, 1, 0, factor);
    laplacecontrast(grey, map, 3, 1, factor);
    smoothcontrast(map);
    spreadcontrast(map, 400, 2, fixed_filter);
}

}  // namespace veltran
