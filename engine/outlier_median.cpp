// Outlier removal: a pixel that stands out from its 3×3 neighbourhood is replaced by the
// neighbourhood's median.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

namespace {

constexpr int kLanes = 16;

// The fifth of the nine pixels after the exchange sort by B + G + R, for `count` neighbouring
// pixels from x at once: pick[p] is the position 0..8 (row above left to right, own row, row
// below) of pixel x + p's median. Position i takes every later pixel with a strictly smaller
// sum in turn; pixels of equal sum but different colour keep the order this sort gives them,
// so the exact sort matters. Positions 0..4 are final after the first five rounds, so the
// rest of the sort is left out. The exchanges are selects over 16 pixels side by side, which
// vectorises and leaves nothing to branch prediction.
void medianBlock(const std::uint8_t* const (&rows)[3], int x, int count, std::uint8_t (&pick)[kLanes])
{
    // Key = sum·16 + position, at most 765·16 + 8, so it fits 16 bits; a key is below
    // another's sum when it is below that key with the position bits cleared.
    std::int16_t key[9][kLanes];
    for (int j = 0; j < 9; ++j) {
        const std::uint8_t* r = rows[j / 3] + 3 * (x - 1 + j % 3);
        for (int p = 0; p < count; ++p) key[j][p] = std::int16_t((r[3 * p] + r[3 * p + 1] + r[3 * p + 2]) * 16 + j);
        for (int p = count; p < kLanes; ++p) key[j][p] = std::int16_t(j);
    }
    std::int16_t held[kLanes];
    for (int i = 0; i < 5; ++i) {
        for (int p = 0; p < kLanes; ++p) held[p] = key[i][p];
        for (int j = i + 1; j < 9; ++j)
            for (int p = 0; p < kLanes; ++p) {
                const std::int16_t h = held[p], k = key[j][p];
                const std::int16_t swap = std::int16_t(-(k < (h & ~15)));  // all ones or zero
                key[j][p] = std::int16_t((h & swap) | (k & ~swap));
                held[p] = std::int16_t((k & swap) | (h & ~swap));
            }
    }
    for (int p = 0; p < kLanes; ++p) pick[p] = std::uint8_t(held[p] & 15);
}

void despeckleInto(const Image& src, Image& out, int threshold)
{
    const int w = src.width(), h = src.height();
    if (w < 3 || h < 3) return;
    std::vector<std::uint16_t> column(src.rowBytes());  // per byte: sum over the three rows
    std::vector<std::uint8_t> outlier(static_cast<std::size_t>(w));
    std::uint8_t pick[kLanes];
    for (int y = 1; y < h - 1; ++y) {
        const std::uint8_t* const rows[3] = {src.row(y - 1), src.row(y), src.row(y + 1)};
        for (std::size_t i = 0; i < column.size(); ++i)
            column[i] = std::uint16_t(rows[0][i] + rows[1][i] + rows[2][i]);
        const std::uint8_t* c = rows[1];
        for (int x = 1; x < w - 1; ++x) {
            const int i = 3 * x;
            int d = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const int mean = (column[i + ch - 3] + column[i + ch] + column[i + ch + 3] + 4) / 9;
                d += std::abs(c[i + ch] - mean);
            }
            outlier[std::size_t(x)] = d / 3 + 1 > threshold;
        }
        std::uint8_t* o = out.row(y);
        for (int x = 1; x < w - 1; x += kLanes) {
            const int count = std::min(kLanes, w - 1 - x);
            bool any = false;
            for (int p = 0; p < count; ++p) any |= outlier[std::size_t(x + p)] != 0;
            if (!any) continue;
            medianBlock(rows, x, count, pick);
            for (int p = 0; p < count; ++p) {
                if (!outlier[std::size_t(x + p)]) continue;
                const std::uint8_t* m = rows[pick[p] / 3] + 3 * (x + p - 1 + pick[p] % 3);
                std::uint8_t* t = o + 3 * (x + p);
                t[0] = m[0];
                t[1] = m[1];
                t[2] = m[2];
            }
        }
    }
}

}  // namespace

void despeckle(const Image& src, Image& dst, std::uint8_t threshold)
{
    detail::requireBgr(src, "despeckle");
    if (&src == &dst) {
        // Reads must never see replaced pixels, so the changes go to a copy.
        Image out = src;
        despeckleInto(src, out, threshold);
        dst = std::move(out);
        return;
    }
    dst = src;
    despeckleInto(src, dst, threshold);
}

}  // namespace veltran
