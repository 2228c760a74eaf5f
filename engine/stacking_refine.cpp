// Refinements of a blended stack: noise suppression of low-score pixels and the narrowing or
// widening of patches of reliable depth.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/parallel.h"
#include "engine/stacking.h"

namespace veltran {

namespace {
void requireSameSize(const Image& a, const Image& b, const char* what)
{
    if (a.isGrey() || b.isGrey() || a.width() != b.width() || a.height() != b.height())
        throw std::invalid_argument(std::string(what) + ": working pictures of different size");
}
}  // namespace

void suppressnoise(Workspace& ws, int noise, int threads)
{
    Image& res = ws.bmp_result;
    Image& di = ws.bmp_depthindex;
    requireSameSize(res, di, "suppressnoise");
    requireSameSize(res, ws.bmp_stack_coarse, "suppressnoise");
    requireSameSize(res, ws.bmp_background, "suppressnoise");
    const int b = 5 * noise + 20;
    if (b <= 0) return;
    const int w = res.width(), h = res.height();
    // The blend weights depend on the score alone: hi = s·256 div b, lo = (255 − hi)·s div b.
    int hiOf[256], loOf[256];
    for (int s = 0; s < 256; ++s) {
        hiOf[s] = s * 256 / b;
        loOf[s] = (255 - hiOf[s]) * s / b;
    }
    // In place, top row first and left to right: the smoothing of a pixel's depth index reads
    // neighbours above and to its left that were already smoothed, and below as they were.
    // Those rows lie two apart, so the even rows and the odd rows form two chains that never
    // read each other: each runs on a thread of its own, in order.
    auto chain = [&](int parity) {
        for (int y = 3 + parity; y < h - 3; y += 2) {
            std::uint8_t* r = res.row(y);
            const std::uint8_t* co = ws.bmp_stack_coarse.row(y);
            const std::uint8_t* bg = ws.bmp_background.row(y);
            std::uint8_t* n2u = di.row(y - 2);
            std::uint8_t* n0 = di.row(y);
            std::uint8_t* n2d = di.row(y + 2);
            for (int x = 3; x < w - 3; ++x) {
                const int i = 3 * x;
                const int s = n0[i];
                if (s >= b) continue;
                const int hi = hiOf[s];
                const int lo = loOf[s];
                const int mi = 255 - hi - lo;
                for (int c = 0; c < 3; ++c)
                    r[i + c] = std::uint8_t(unsigned(hi * r[i + c] + lo * co[i + c] + mi * bg[i + c]) >> 8);
                for (int c = 0; c < 3; c += 2) {
                    const int j = i + c;
                    const int corners = n2u[j - 6] + n2u[j + 6] + n2d[j - 6] + n2d[j + 6];
                    const int sides = n0[j - 6] + n2u[j] + n0[j + 6] + n2d[j];
                    n0[j] = std::uint8_t((2 * corners + 3 * sides + 4 * n0[j]) / 24);
                }
            }
        }
    };
    forbands(0, 2, BandSettings{threads, 1}, [&](int p0, int p1) {
        for (int parity = p0; parity < p1; ++parity) chain(parity);
    });
}

namespace {

// Row prefix sums of one quantity over the pixels of a picture, for a window of rows around
// the current one: the sum over a disc is then one difference per disc row.
class PrefixRows {
public:
    PrefixRows(int width, int rows) : width_(width), rows_(rows), data_(std::size_t(width + 1) * std::size_t(rows)) {}
    template <class F>
    void build(const Image& img, int y, F value)
    {
        std::uint64_t* p = slot(y);
        const std::uint8_t* s = img.row(y);
        p[0] = 0;
        for (int x = 0; x < width_; ++x) p[x + 1] = p[x] + value(s + 3 * x);
    }
    // Sum of the row's values at x0..x1.
    std::uint64_t span(int y, int x0, int x1) const
    {
        const std::uint64_t* p = slot(y);
        return p[x1 + 1] - p[x0];
    }

private:
    std::uint64_t* slot(int y) { return data_.data() + std::size_t(y % rows_) * std::size_t(width_ + 1); }
    const std::uint64_t* slot(int y) const { return data_.data() + std::size_t(y % rows_) * std::size_t(width_ + 1); }
    int width_, rows_;
    std::vector<std::uint64_t> data_;
};

// Half-widths of the disc i² + j² ≤ r² for each row offset j = −r..r.
std::vector<int> dischalfwidths(int r)
{
    std::vector<int> hw(std::size_t(2 * r + 1));
    for (int j = -r; j <= r; ++j) {
        int i = 0;
        while ((i + 1) * (i + 1) + j * j <= r * r) ++i;
        hw[std::size_t(j + r)] = i;
    }
    return hw;
}

}  // namespace

namespace {

// Narrowing: a pixel of the patch (score ≥ d) leaves it when a weak pixel (score 1..d − 1) lies
// within the disc. Each row first gets every pixel's distance to the nearest weak pixel in
// that row; the disc holds a weak pixel when some row of it has one within its half-width.
void narrowpatches(const Image& copy, Image& out, int R, int d, const std::vector<int>& hw)
{
    const int w = copy.width(), h = copy.height();
    const std::uint8_t leaving = std::uint8_t(std::clamp(d - 1, 0, 255));
    const std::int16_t far = std::int16_t(R + 1);
    std::vector<std::vector<std::int16_t>> dist(std::size_t(2 * R + 1), std::vector<std::int16_t>(std::size_t(w)));
    auto buildRow = [&](int y) {
        std::int16_t* dd = dist[std::size_t(y % (2 * R + 1))].data();
        const std::uint8_t* c = copy.row(y);
        int last = -(R + 1);
        for (int x = 0; x < w; ++x) {
            if (c[3 * x] >= 1 && c[3 * x] < d) last = x;
            dd[x] = std::int16_t(std::min(x - last, int(far)));
        }
        last = w + R + 1;
        for (int x = w - 1; x >= 0; --x) {
            if (c[3 * x] >= 1 && c[3 * x] < d) last = x;
            dd[x] = std::min(dd[x], std::int16_t(std::min(last - x, int(far))));
        }
    };
    for (int y = 0; y < 2 * R; ++y) buildRow(y);
    std::vector<std::int16_t> reach(static_cast<std::size_t>(w));
    for (int y = R; y < h - R; ++y) {
        buildRow(y + R);
        std::fill(reach.begin(), reach.end(), far);
        for (int j = -R; j <= R; ++j) {
            const std::int16_t* dd = dist[std::size_t((y + j) % (2 * R + 1))].data();
            const std::int16_t k = std::int16_t(hw[std::size_t(j + R)]);
            for (int x = R; x < w - R; ++x) reach[std::size_t(x)] = std::min(reach[std::size_t(x)], std::int16_t(dd[x] - k));
        }
        const std::uint8_t* c = copy.row(y);
        std::uint8_t* o = out.row(y);
        for (int x = R; x < w - R; ++x)
            if (c[3 * x] >= d && reach[std::size_t(x)] <= 0) {
                o[3 * x] = leaving;
                o[3 * x + 2] = 127;
            }
    }
}

// Widening: a pixel outside the patch (score ≤ d) joins it when the disc holds patch pixels,
// taking d + 1 and their score-weighted mean depth. Disc sums come from row prefix sums.
void widenpatches(const Image& copy, Image& out, int R, int d, const std::vector<int>& hw)
{
    const int w = copy.width(), h = copy.height();
    // A score of d + 1 above 255 cannot be stored; the top score keeps such pixels in the patch.
    const std::uint8_t joined = std::uint8_t(std::min(d + 1, 255));
    PrefixRows scores(w, 2 * R + 1), depths(w, 2 * R + 1);
    auto buildRow = [&](int y) {
        scores.build(copy, y, [d](const std::uint8_t* p) { return std::uint64_t(p[0] >= d ? p[0] : 0); });
        depths.build(copy, y, [d](const std::uint8_t* p) { return std::uint64_t(p[0] >= d ? unsigned(p[0]) * p[2] : 0); });
    };
    for (int y = 0; y < 2 * R; ++y) buildRow(y);
    for (int y = R; y < h - R; ++y) {
        buildRow(y + R);
        const std::uint8_t* c = copy.row(y);
        std::uint8_t* o = out.row(y);
        for (int x = R; x < w - R; ++x) {
            if (c[3 * x] > d) continue;
            std::uint64_t S = 0, T = 0;
            for (int j = -R; j <= R; ++j) {
                const int k = hw[std::size_t(j + R)];
                S += scores.span(y + j, x - k, x + k);
                T += depths.span(y + j, x - k, x + k);
            }
            if (S > 0) {
                o[3 * x] = joined;
                o[3 * x + 2] = std::uint8_t((T + S / 2) / S);
            }
        }
    }
}

}  // namespace

void reshapepatches(Workspace& ws, int radius, int noise)
{
    Image& di = ws.bmp_depthindex;
    const int w = di.width(), h = di.height();
    const int R = std::abs(radius);
    if (R == 0 || w - R <= R || h - R <= R) return;
    const Image copy = di;  // every neighbour is read from the index as it was before the pass
    const std::vector<int> hw = dischalfwidths(R);
    if (radius < 0)
        narrowpatches(copy, di, R, 3 * noise, hw);
    else
        widenpatches(copy, di, R, 3 * noise, hw);
}

}  // namespace veltran
