// Outlier removal: a pixel that stands out from its 3×3 neighbourhood is replaced by the
// neighbourhood's median.
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

namespace {

// The fifth of the nine pixels after the exchange sort by B + G + R: position i takes every
// later pixel with a strictly smaller sum in turn. Pixels of equal sum but different colour
// keep the order this sort gives them, so the exact sort matters. Positions 0..4 are final
// after the first five rounds, so the rest of the sort is left out. The exchanges are
// written as selects: which ones happen depends on the picture and would defeat branch
// prediction.
const std::uint8_t* medianPixel(const std::uint8_t* const (&rows)[3], int x)
{
    int sum[9], at[9];
    for (int j = 0; j < 9; ++j) {
        const std::uint8_t* p = rows[j / 3] + 3 * (x - 1 + j % 3);
        sum[j] = p[0] + p[1] + p[2];
        at[j] = j;
    }
    int held = 0;
    for (int i = 0; i < 5; ++i) {
        int si = sum[i];
        held = at[i];
        for (int j = i + 1; j < 9; ++j) {
            const int sj = sum[j], aj = at[j];
            const bool smaller = sj < si;
            sum[j] = smaller ? si : sj;
            at[j] = smaller ? held : aj;
            si = smaller ? sj : si;
            held = smaller ? aj : held;
        }
    }
    return rows[held / 3] + 3 * (x - 1 + held % 3);
}

void despeckleInto(const Image& src, Image& out, int threshold)
{
    const int w = src.width(), h = src.height();
    if (w < 3 || h < 3) return;
    std::vector<std::uint16_t> column(src.rowBytes());  // per byte: sum over the three rows
    for (int y = 1; y < h - 1; ++y) {
        const std::uint8_t* const rows[3] = {src.row(y - 1), src.row(y), src.row(y + 1)};
        for (std::size_t i = 0; i < column.size(); ++i)
            column[i] = std::uint16_t(rows[0][i] + rows[1][i] + rows[2][i]);
        const std::uint8_t* c = rows[1];
        std::uint8_t* o = out.row(y);
        for (int x = 1; x < w - 1; ++x) {
            const int i = 3 * x;
            int d = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const int mean = (column[i + ch - 3] + column[i + ch] + column[i + ch + 3] + 4) / 9;
                d += std::abs(c[i + ch] - mean);
            }
            if (d / 3 + 1 <= threshold) continue;
            const std::uint8_t* m = medianPixel(rows, x);
            o[i] = m[0];
            o[i + 1] = m[1];
            o[i + 2] = m[2];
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
