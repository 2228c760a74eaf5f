// Colour reduction for GIF files. A picture with at most `colours` distinct colours keeps them
// exactly. Otherwise the colours are counted in a histogram of 6 bits per channel (each cell
// remembering the exact mean of its pixels), the histogram is split by median cut, always
// cutting the box with the largest squared error along its widest axis, the box means are
// refined by a few k-means rounds, and every pixel takes its nearest palette colour.
#include "app/io/gif_palette.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

#include "app/io/codecs.h"

namespace veltran {

namespace {

using Rgb = std::array<int, 3>;

struct Cell {
    Rgb mean{};               // exact mean colour of the cell's pixels
    std::uint64_t count = 0;
};

struct Box {
    std::size_t begin = 0, end = 0;  // range of cells
    double error = 0;                // count-weighted squared spread
    int axis = 0;                    // axis of the largest spread
};


int distance2(const Rgb& a, const Rgb& b)
{
    const int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return dr * dr + dg * dg + db * db;
}

// The nearest palette entry, the lowest index among equally near ones. The entries are kept
// sorted by green, and the search walks outward from the colour's green until the green
// distance alone exceeds the best distance found, which visits a few entries instead of all.
// A colour closer to a hinted entry than half the distance from that entry to any other has
// that entry as its only nearest one (triangle inequality), without a walk.
class Nearest {
public:
    explicit Nearest(const std::vector<Rgb>& palette) : palette_(palette), alone_(palette.size())
    {
        for (int i = 0; i < int(palette.size()); ++i) byGreen_.push_back({palette[std::size_t(i)][1], i});
        std::sort(byGreen_.begin(), byGreen_.end());
        for (std::size_t i = 0; i < palette.size(); ++i) {
            int d = std::numeric_limits<int>::max();
            for (std::size_t j = 0; j < palette.size(); ++j)
                if (j != i) d = std::min(d, distance2(palette[i], palette[j]));
            alone_[i] = d;
        }
    }

    // `hint`: an entry likely to be near (the one found last time), which narrows the walk.
    int operator()(const Rgb& c, int hint = -1) const
    {
        const int n = int(byGreen_.size());
        int hi = int(std::lower_bound(byGreen_.begin(), byGreen_.end(), std::pair<int, int>{c[1], -1}) - byGreen_.begin());
        int lo = hi - 1;
        int best = 0, best_d = std::numeric_limits<int>::max();
        if (hint >= 0 && hint < n) {
            best = hint, best_d = distance2(c, palette_[std::size_t(hint)]);
            if (std::int64_t(best_d) * 4 < alone_[std::size_t(hint)]) return hint;
        }
        auto check = [&](int k) {
            const int d = distance2(c, palette_[std::size_t(k)]);
            if (d < best_d || (d == best_d && k < best)) best_d = d, best = k;
        };
        while (hi < n || lo >= 0) {
            if (hi < n) {
                const int dg = byGreen_[std::size_t(hi)].first - c[1];
                if (dg * dg > best_d)
                    hi = n;
                else
                    check(byGreen_[std::size_t(hi++)].second);
            }
            if (lo >= 0) {
                const int dg = c[1] - byGreen_[std::size_t(lo)].first;
                if (dg * dg > best_d)
                    lo = -1;
                else
                    check(byGreen_[std::size_t(lo--)].second);
            }
        }
        return best;
    }

private:
    const std::vector<Rgb>& palette_;
    std::vector<int> alone_;                    // squared distance to the nearest other entry
    std::vector<std::pair<int, int>> byGreen_;  // (green, index)
};

void measure(Box& box, const std::vector<Cell>& cells)
{
    double n = 0, sum[3] = {}, sum2[3] = {};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        const double w = double(cells[i].count);
        n += w;
        for (int a = 0; a < 3; ++a) {
            sum[a] += w * cells[i].mean[std::size_t(a)];
            sum2[a] += w * cells[i].mean[std::size_t(a)] * cells[i].mean[std::size_t(a)];
        }
    }
    box.error = 0;
    double widest = -1;
    for (int a = 0; a < 3; ++a) {
        const double spread = sum2[a] - sum[a] * sum[a] / n;
        box.error += spread;
        if (spread > widest) widest = spread, box.axis = a;
    }
    if (box.end - box.begin < 2) box.error = 0;
}

Rgb meanOf(const Box& box, const std::vector<Cell>& cells)
{
    double n = 0, sum[3] = {};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        n += double(cells[i].count);
        for (int a = 0; a < 3; ++a) sum[a] += double(cells[i].count) * cells[i].mean[std::size_t(a)];
    }
    return {int(sum[0] / n + 0.5), int(sum[1] / n + 0.5), int(sum[2] / n + 0.5)};
}

// The palette, and in `box` the entry each cell's box gave (a hint for the refinement).
std::vector<Rgb> medianCut(std::vector<Cell>& cells, int colours, std::vector<int>& box)
{
    std::vector<Box> boxes{{0, cells.size()}};
    measure(boxes[0], cells);
    while (int(boxes.size()) < colours) {
        auto worst = std::max_element(boxes.begin(), boxes.end(),
                                      [](const Box& a, const Box& b) { return a.error < b.error; });
        if (worst->error <= 0) break;
        Box box = *worst;
        const auto axis = std::size_t(box.axis);
        std::sort(cells.begin() + std::ptrdiff_t(box.begin), cells.begin() + std::ptrdiff_t(box.end),
                  [axis](const Cell& a, const Cell& b) { return a.mean[axis] < b.mean[axis]; });
        std::uint64_t total = 0, running = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) total += cells[i].count;
        std::size_t cut = box.begin + 1;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            running += cells[i].count;
            cut = i + 1;
            if (2 * running >= total) break;
        }
        Box low{box.begin, cut}, high{cut, box.end};
        measure(low, cells);
        measure(high, cells);
        *worst = low;
        boxes.push_back(high);
    }
    std::vector<Rgb> palette;
    box.assign(cells.size(), -1);
    for (const Box& b : boxes) {
        for (std::size_t i = b.begin; i < b.end; ++i) box[i] = int(palette.size());
        palette.push_back(meanOf(b, cells));
    }
    return palette;
}

// Returns each cell's entry of the last round, a good hint for the final search.
std::vector<int> refine(std::vector<Rgb>& palette, const std::vector<Cell>& cells, int rounds, std::vector<int> assigned)
{
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::array<double, 4>> acc(palette.size(), {0, 0, 0, 0});
        const Nearest nearest(palette);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = cells[i];
            assigned[i] = nearest(c.mean, assigned[i]);
            auto& a = acc[std::size_t(assigned[i])];
            for (int k = 0; k < 3; ++k) a[std::size_t(k)] += double(c.count) * c.mean[std::size_t(k)];
            a[3] += double(c.count);
        }
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (acc[i][3] > 0)
                for (std::size_t k = 0; k < 3; ++k) palette[i][k] = int(acc[i][k] / acc[i][3] + 0.5);
    }
    return assigned;
}

// The distinct colours of the picture, or an empty result when there are more than `limit`.
std::vector<Rgb> fewColours(const Image& image, int limit)
{
    std::unordered_map<std::uint32_t, int> seen;
    std::vector<std::uint8_t> scratch;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* p = bgrRow(image, y, scratch);
        for (int x = 0; x < image.width(); ++x, p += 3) {
            const std::uint32_t key = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            if (seen.emplace(key, 0).second && int(seen.size()) > limit) return {};
        }
    }
    std::vector<std::uint32_t> keys;
    for (const auto& [key, unused] : seen) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    std::vector<Rgb> palette;
    for (std::uint32_t k : keys) palette.push_back({int(k >> 16), int((k >> 8) & 255), int(k & 255)});
    return palette;
}

std::vector<Cell> histogram(const Image& image)
{
    constexpr std::size_t kCells = 1u << 18;
    std::vector<std::array<std::uint64_t, 4>> acc(kCells, {0, 0, 0, 0});
    std::vector<std::uint8_t> scratch;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* p = bgrRow(image, y, scratch);
        for (int x = 0; x < image.width(); ++x, p += 3) {
            auto& a = acc[std::size_t(p[2] >> 2) << 12 | std::size_t(p[1] >> 2) << 6 | std::size_t(p[0] >> 2)];
            a[0] += p[2], a[1] += p[1], a[2] += p[0], a[3] += 1;
        }
    }
    std::vector<Cell> cells;
    for (const auto& a : acc)
        if (a[3] > 0)
            cells.push_back({{int((a[0] + a[3] / 2) / a[3]), int((a[1] + a[3] / 2) / a[3]),
                              int((a[2] + a[3] / 2) / a[3])},
                             a[3]});
    return cells;
}

}  // namespace

PalettePicture reduceToPalette(const Image& image, const PaletteSettings& settings)
{
    const int colours = std::clamp(settings.colours, 2, 256);
    std::vector<Rgb> palette = fewColours(image, colours);
    const bool exact = !palette.empty();
    std::vector<Cell> cells;
    std::vector<int> assigned;
    if (!exact) {
        cells = histogram(image);
        palette = medianCut(cells, colours, assigned);
        assigned = refine(palette, cells, settings.refinement_rounds, std::move(assigned));
    }

    PalettePicture out;
    out.width = image.width();
    out.height = image.height();
    for (const Rgb& c : palette)
        out.palette.push_back({std::uint8_t(c[2]), std::uint8_t(c[1]), std::uint8_t(c[0])});
    out.indices.resize(std::size_t(out.width) * std::size_t(out.height));

    std::vector<std::uint8_t> scratch;
    std::uint8_t* target = out.indices.data();
    const Nearest nearest(palette);
    if (exact) {
        // Few colours: each keeps its own entry.
        std::unordered_map<std::uint32_t, std::uint8_t> entry;
        for (int i = 0; i < int(palette.size()); ++i) {
            const Rgb& c = palette[std::size_t(i)];
            entry[std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | std::uint32_t(c[2])] = std::uint8_t(i);
        }
        for (int y = 0; y < image.height(); ++y) {
            const std::uint8_t* p = bgrRow(image, y, scratch);
            for (int x = 0; x < image.width(); ++x, p += 3)
                *target++ = entry[std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]];
        }
        return out;
    }
    // Many colours: every pixel takes the entry nearest to the mean of its histogram cell (at
    // most two steps of 255 away in each channel), looked up once per cell in a table small
    // enough to stay in the cache.
    std::vector<std::uint8_t> cellEntry(std::size_t(1) << 18);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Rgb& m = cells[i].mean;
        cellEntry[std::size_t(m[0] >> 2) << 12 | std::size_t(m[1] >> 2) << 6 | std::size_t(m[2] >> 2)] =
            std::uint8_t(nearest(m, assigned.empty() ? -1 : assigned[i]));
    }
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* p = bgrRow(image, y, scratch);
        for (int x = 0; x < image.width(); ++x, p += 3)
            *target++ = cellEntry[std::size_t(p[2] >> 2) << 12 | std::size_t(p[1] >> 2) << 6 | std::size_t(p[0] >> 2)];
    }
    return out;
}

}  // namespace veltran
