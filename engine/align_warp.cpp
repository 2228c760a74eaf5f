// The precise alignment's resampling of a 24-bit frame by a similarity transform, bilinear, in
// a vertical and a horizontal pass over contiguous bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/align.h"
#include "engine/align_transform.h"
#include "engine/parallel.h"

namespace veltran {

namespace {

// Bytes blended from two rows: out = (a·(128 − w) + b·w + 64) >> 7, w per byte. A plain loop
// the compiler turns into vector code.
void blendbytes(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* w, std::uint8_t* out, std::size_t n)
{
    for (std::size_t j = 0; j < n; ++j) out[j] = std::uint8_t((a[j] * (128u - w[j]) + b[j] * w[j] + 64u) >> 7);
}

// A source position in 32.32 fixed point, clamped to [0, last]: the first of the two pixels
// it lies between (at most last − 1) and its weight in 1/128.
inline void tap(std::int64_t v, int last, int& i, unsigned& f)
{
    if (v <= 0) {
        i = 0;
        f = 0;
    } else if (v >= (std::int64_t(last) << 32)) {
        i = last - 1;
        f = 128;
    } else {
        i = int(v >> 32);
        f = unsigned(v >> 25) & 127u;
    }
}

}  // namespace

// One bilinear resampling of the 24-bit frame: each output pixel takes the frame at m of its
// position; positions outside take the nearest edge. The similarity is split into a vertical
// and a horizontal pass per output row (the first shears the columns, the second the row), so
// both read and write contiguous bytes: the vertical pass blends two source rows into a row
// of the intermediate picture, the horizontal pass blends that row with itself one pixel on.
// Positions advance in 32.32 fixed point, weights are in 1/128 of a pixel.
void warpframe(Image& image, const Similarity& m, Image& spare, int threads)
{
    const int W = image.width(), H = image.height();
    if (W < 2 || H < 2) return;
    spare.reshape(W, H);
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
    const double p = 1.0 + m.a, q = m.b;
    constexpr double kOne = 4294967296.0;
    // The output pixel (x, y) reads the source at X = p·(x − cx) − q·(y − cy) + tx + cx and
    // Y = q·(x − cx) + p·(y − cy) + ty + cy. The intermediate row y holds, at column u, the
    // source at (u, Ya): Ya = (q/p)·(u − cx − tx) + (p + q²/p)·(y − cy) + ty + cy.
    const auto dYa = std::int64_t(std::llround(q / p * kOne)), dX = std::int64_t(std::llround(p * kOne));
    const std::uint8_t* const base = image.data();
    const std::size_t stride = image.stride();
    forbands(0, H, BandSettings{threads, 32}, [=, &spare](int begin, int end) {
        std::vector<int> index(std::size_t(W) + 1);
        std::vector<int> columnOffset(static_cast<std::size_t>(W));
        std::vector<std::uint8_t> w(3 * std::size_t(W)), wx(3 * std::size_t(W)), t(3 * std::size_t(W) + 3);
        for (int y = begin; y < end; ++y) {
            const double ry = y - cy;
            // Vertical pass: the source rows and weight of every column.
            std::int64_t Ya = std::llround(((q / p) * (0 - cx - m.tx) + (p + q * q / p) * ry + m.ty + cy) * kOne);
            if (dYa == 0) {
                // Without rotation every column reads the same two rows with the same weight.
                unsigned f;
                tap(Ya, H - 1, index[0], f);
                std::fill(index.begin(), index.begin() + W, index[0]);
                std::fill(w.begin(), w.end(), std::uint8_t(f));
            } else {
                for (int u = 0; u < W; ++u, Ya += dYa) {
                    unsigned f;
                    tap(Ya, H - 1, index[std::size_t(u)], f);
                    w[3 * std::size_t(u)] = w[3 * std::size_t(u) + 1] = w[3 * std::size_t(u) + 2] = std::uint8_t(f);
                }
            }
            for (int u = 0; u < W;) {
                int e = u + 1;
                while (e < W && index[std::size_t(e)] == index[std::size_t(u)]) ++e;
                const std::uint8_t* a = base + std::size_t(index[std::size_t(u)]) * stride;
                const std::size_t j = 3 * std::size_t(u);
                blendbytes(a + j, a + stride + j, w.data() + j, t.data() + j, 3 * std::size_t(e - u));
                u = e;
            }
            t[3 * std::size_t(W)] = t[3 * std::size_t(W) - 3];
            t[3 * std::size_t(W) + 1] = t[3 * std::size_t(W) - 2];
            t[3 * std::size_t(W) + 2] = t[3 * std::size_t(W) - 1];
            // Horizontal pass: the intermediate column and weight of every output pixel, kept as
            // the column's distance from the pixel, which stays the same over long runs.
            // Without rotation they are the same for every row.
            std::int64_t X = std::llround((p * (0 - cx) - q * ry + m.tx + cx) * kOne);
            if (dYa != 0 || y == begin) {
                for (int x = 0; x < W; ++x, X += dX) {
                    unsigned f;
                    int i;
                    tap(X, W - 1, i, f);
                    columnOffset[std::size_t(x)] = i - x;
                    wx[3 * std::size_t(x)] = wx[3 * std::size_t(x) + 1] = wx[3 * std::size_t(x) + 2] = std::uint8_t(f);
                }
            }
            std::uint8_t* o = spare.row(y);
            for (int x = 0; x < W;) {
                int e = x + 1;
                while (e < W && columnOffset[std::size_t(e)] == columnOffset[std::size_t(x)]) ++e;
                const std::uint8_t* a = t.data() + 3 * std::ptrdiff_t(x + columnOffset[std::size_t(x)]);
                blendbytes(a, a + 3, wx.data() + 3 * std::size_t(x), o + 3 * std::size_t(x), 3 * std::size_t(e - x));
                x = e;
            }
        }
    });
    std::swap(image, spare);
}

}  // namespace veltran
