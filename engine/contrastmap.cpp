// The local-contrast (sharpness) map of a source frame: Laplace measures at two radii,
// smoothed, and a wide spread of the medium one, in the map's blue, green and red bytes.
// contrastmap runs the steps row by row on small ring buffers of one-byte planes, so a frame's
// map takes one pass over the frame and one write of the map; the single steps work on a
// whole map and give the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/contrast_rows.h"
#include "engine/parallel.h"
#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

namespace {

using detail::kMaxLaplaceSum;

// A window of consecutive rows of one map channel, copied out before a step overwrites them,
// so a step reads the map as it was without copying the whole picture.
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

// Rows of a one-byte plane in a ring: row y lives in slot y mod rows.
class RingRows {
public:
    RingRows(int rows, int width) : rows_(rows), width_(std::size_t(width)), data_(std::size_t(rows) * width_) {}
    std::uint8_t* operator[](int y) { return data_.data() + std::size_t(y % rows_) * width_; }

private:
    int rows_;
    std::size_t width_;
    std::vector<std::uint8_t> data_;
};

// Bytes from..to−1 of a plane row into channel `channel` of a map row.
void scatter(const std::uint8_t* plane, std::uint8_t* mapRow, int channel, int from, int to)
{
    std::uint8_t* out = mapRow + channel;
    for (int x = from; x < to; ++x) out[3 * x] = plane[x];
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

    // The sum is a small integer, so round(sum · m) is looked up.
    std::uint8_t level[kMaxLaplaceSum + 1];
    detail::laplacelevels(factor, level);
    std::vector<std::uint16_t> sums(static_cast<std::size_t>(w));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w));
    for (int y = r; y < h - r; ++y) {
        detail::laplacerow(grey.row(y - r), grey.row(y), grey.row(y + r), level, sums.data(), out.data(), r, w - r, r);
        scatter(out.data(), map.row(y), channel, r, w - r);
    }
}

void smoothcontrast(Image& map)
{
    if (map.isGrey()) throw std::invalid_argument("smoothcontrast: needs a 24-bit map");
    const int w = map.width(), h = map.height();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w));
    // Step d smooths channel d − 1; each reads only its own channel as it was on entry.
    for (int d = 1; d <= 2; ++d) {
        if (w - 1 - d < d || h - 1 - d < d) continue;
        ChannelRows before(map, d - 1, 2 * d + 1);
        for (int y = 0; y < 2 * d; ++y) before.load(y);
        for (int y = d; y < h - d; ++y) {
            before.load(y + d);
            detail::smoothrow(before[y - d], before[y], before[y + d], out.data(), d, w - d, d);
            scatter(out.data(), map.row(y), d - 1, d, w - d);
        }
    }
}

void spreadcontrast(Image& map, int divisor, int channel, int fixed_filter)
{
    requireMapOf(map, map.width(), map.height(), channel, "spreadcontrast");
    const int w = map.width(), h = map.height();
    const int g = detail::spreadstep(w, h, divisor, fixed_filter);
    const int reach = 3 * g;
    if (w - 1 - reach < reach || h - 1 - reach < reach) return;

    ChannelRows mid(map, 1, 2 * reach + 1);
    std::vector<std::uint8_t> spread(static_cast<std::size_t>(w));
    for (int y = 0; y < 2 * reach; ++y) mid.load(y);
    for (int y = reach; y < h - reach; ++y) {
        mid.load(y + reach);
        const std::uint8_t* rows[7];
        for (int k = 0; k < 7; ++k) rows[k] = mid[y + (k - 3) * g];
        detail::spreadrow(rows, spread.data(), reach, w - reach, g);
        scatter(spread.data(), map.row(y), channel, reach, w - reach);
    }
}

namespace {

// Map rows y0..y1−1 top to bottom: emit(y, fine, medium, coarse) receives row y of each
// scale. The rings start far enough above y0 that every row emitted is the one a run over the
// whole picture gives, so bands of rows can be made apart from each other.
template <class Emit>
void contrastrows(const Image& src, double factor, int fixed_filter, int y0, int y1, Emit emit)
{
    const int w = src.width(), h = src.height();
    if (w == 0 || h == 0 || y0 >= y1) return;

    // Which steps a picture of this size gets, as the single steps decide it; every byte a
    // step leaves alone is 0.
    const bool fine = w >= 3 && h >= 3;    // Laplace radius 1 and smoothing step 1
    const bool mid = w >= 7 && h >= 7;     // Laplace radius 3
    const bool smooth2 = w >= 5 && h >= 5; // smoothing step 2
    const int g = detail::spreadstep(w, h, 400, fixed_filter);
    const int reach = 3 * g;
    const bool spread = w - 1 - reach >= reach && h - 1 - reach >= reach;
    // Map row y is written once the smoothed medium row y + lag exists.
    const int lag = spread ? reach : 0;

    std::uint8_t level[kMaxLaplaceSum + 1];
    detail::laplacelevels(factor, level);
    // Grey rows y − 2..y + 5, Laplace rows y − 2..y + 1 (radius 1) and y − 5..y + 2 (radius 3),
    // smoothed rows back to the oldest row the spread or the writing still reads.
    RingRows grey(8, w), lapFine(4, w), lapMid(8, w), fineRows(lag + 1, w), midRows(2 * lag + 1, w);
    std::vector<std::uint8_t> coarse(static_cast<std::size_t>(w)), zero(static_cast<std::size_t>(w));
    std::vector<std::uint16_t> sums(static_cast<std::size_t>(w));

    auto greyRow = [&](int y) {
        if (y < h) detail::greyrow(src, y, grey[y]);
    };
    // Laplace row y at radius r into the ring `out`, 0 outside the measured area.
    auto laplaceRow = [&](RingRows& out, int y, int r, bool on) {
        if (y >= h) return;
        std::uint8_t* o = out[y];
        if (!on || y < r || y > h - 1 - r) {
            std::memset(o, 0, std::size_t(w));
            return;
        }
        std::memset(o, 0, std::size_t(r));
        std::memset(o + (w - r), 0, std::size_t(r));
        detail::laplacerow(grey[y - r], grey[y], grey[y + r], level, sums.data(), o, r, w - r, r);
    };
    auto smoothRow = [&](RingRows& lap, RingRows& out, int y, int d, bool on) {
        std::uint8_t* o = out[y];
        if (!on || y < d || y > h - 1 - d) {
            std::memset(o, 0, std::size_t(w));
            return;
        }
        std::memset(o, 0, std::size_t(d));
        std::memset(o + (w - d), 0, std::size_t(d));
        detail::smoothrow(lap[y - d], lap[y], lap[y + d], o, d, w - d, d);
    };

    // Row y0 is written once the smoothed rows from y0 − lag on exist. The rings are filled as
    // they stand when the smoothing reaches t0: grey rows up to t0 + 4, Laplace rows t0 − 1..t0
    // (radius 1) and t0 − 2..t0 + 1 (radius 3), each Laplace row made as soon as the grey rows
    // it reads are there (the grey ring holds eight).
    const int t0 = std::max(0, y0 - lag);
    for (int u = std::max(0, t0 - 5); u < t0 + 5; ++u) {
        greyRow(u);
        if (u - 1 >= std::max(0, t0 - 1) && u - 1 <= t0) laplaceRow(lapFine, u - 1, 1, fine);
        if (u - 3 >= std::max(0, t0 - 2) && u - 3 <= t0 + 1) laplaceRow(lapMid, u - 3, 3, mid);
    }
    for (int t = t0; t < y1 + lag; ++t) {
        if (t < h) {
            greyRow(t + 5);
            laplaceRow(lapFine, t + 1, 1, fine);
            laplaceRow(lapMid, t + 2, 3, mid);
            smoothRow(lapFine, fineRows, t, 1, fine);
            smoothRow(lapMid, midRows, t, 2, smooth2);
        }
        const int y = t - lag;
        if (y < y0) continue;
        const std::uint8_t* red = zero.data();
        if (spread && y >= reach && y <= h - 1 - reach) {
            const std::uint8_t* rows[7];
            for (int k = 0; k < 7; ++k) rows[k] = midRows[y + (k - 3) * g];
            detail::spreadrow(rows, coarse.data(), reach, w - reach, g);
            red = coarse.data();
        }
        emit(y, fineRows[y], midRows[y], red);
    }
}

}  // namespace

void contrastmap(const Image& src, Image& map, double factor, int fixed_filter)
{
    if (&src == &map) {
        const Image copy = src;
        contrastmap(copy, map, factor, fixed_filter);
        return;
    }
    const int w = src.width();
    map.reshape(w, src.height(), PixelFormat::Bgr24);
    contrastrows(src, factor, fixed_filter, 0, src.height(),
                 [&](int y, const std::uint8_t* fine, const std::uint8_t* mid, const std::uint8_t* coarse) {
                     detail::interleaverow(fine, mid, coarse, map.row(y), w);
                 });
}

void contrastplanes(const Image& src, ContrastPlanes& planes, double factor, int fixed_filter, int threads)
{
    const int w = src.width();
    for (Image* plane : {&planes.fine, &planes.mid, &planes.coarse}) plane->reshape(w, src.height(), PixelFormat::Grey8);
    // Each band restarts the rings as far above its first row as the coarse spread reaches
    // (3 % of a band of a 24-megapixel frame's half-size map on four threads).
    forbands(0, src.height(), BandSettings{threads}, [&](int y0, int y1) {
        contrastrows(src, factor, fixed_filter, y0, y1,
                     [&](int y, const std::uint8_t* fine, const std::uint8_t* mid, const std::uint8_t* coarse) {
                         std::memcpy(planes.fine.row(y), fine, std::size_t(w));
                         std::memcpy(planes.mid.row(y), mid, std::size_t(w));
                         std::memcpy(planes.coarse.row(y), coarse, std::size_t(w));
                     });
    });
}

}  // namespace veltran
