// The precise alignment's resampling of a 24-bit frame by a similarity transform, bilinear, in
// a vertical and a horizontal pass over contiguous bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/align.h"
#include "engine/align_transform.h"
#include "engine/parallel.h"
#include "engine/row_clones.h"

namespace veltran {

namespace {

// Bytes blended from two rows: out = (a·(128 − w) + b·w + 64) >> 7, where the weight of byte j
// is bits 25 to 31 of base + step[j], the fraction of the source position in 1/128 pixel
// (the positions' whole parts are the same over the call). A plain loop the compiler turns
// into vector code.
VELTRAN_ROW_CLONES void blendbytes(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                                   const std::uint32_t* __restrict step, std::uint32_t base,
                                   std::uint8_t* __restrict out, std::size_t n)
{
    for (std::size_t j = 0; j < n; ++j) {
        const unsigned w = (base + step[j]) >> 25;
        out[j] = std::uint8_t((a[j] * (128u - w) + b[j] * w + 64u) >> 7);
    }
}

// The same with the weight of every byte given.
VELTRAN_ROW_CLONES void blendbytes(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                                   const std::uint8_t* __restrict w, std::uint8_t* __restrict out, std::size_t n)
{
    for (std::size_t j = 0; j < n; ++j) out[j] = std::uint8_t((a[j] * (128u - w[j]) + b[j] * w[j] + 64u) >> 7);
}

// The same with one weight for every byte.
VELTRAN_ROW_CLONES void blendbytes(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, unsigned w,
                                   std::uint8_t* __restrict out, std::size_t n)
{
    for (std::size_t j = 0; j < n; ++j) out[j] = std::uint8_t((a[j] * (128u - w) + b[j] * w + 64u) >> 7);
}

// The runs of u in [0, n) over which the whole part k = ⌊P(u) / 2³²⌋ of the 32.32 fixed-point
// position P(u) = p0 + u·d stays the same, each handed to f(begin, end, k). The ends follow
// from the step, so a run costs the same however long it is.
template <class F>
void wholeruns(std::int64_t p0, std::int64_t d, int n, F&& f)
{
    for (int u = 0; u < n;) {
        const std::int64_t p = p0 + std::int64_t(u) * d, k = p >> 32;
        std::int64_t len = n;
        if (d > 0)
            len = ((k + 1) * (std::int64_t(1) << 32) - p + d - 1) / d;  // first step reaching k + 1
        else if (d < 0)
            len = (p - k * (std::int64_t(1) << 32)) / -d + 1;  // first step falling below k
        const int e = int(std::min<std::int64_t>(n, u + len));
        f(u, e, k);
        u = e;
    }
}

void fillpixels(std::uint8_t* out, const std::uint8_t* pixel, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i, out += 3) std::memcpy(out, pixel, 3);
}

}  // namespace

// One bilinear resampling of the 24-bit frame: each output pixel takes the frame at m of its
// position; positions outside take the nearest edge. The similarity is split into a vertical
// and a horizontal pass per output row (the first shears the columns, the second the row), so
// both read and write contiguous bytes: the vertical pass blends two source rows into a row
// of the intermediate picture, the horizontal pass blends that row with itself one pixel on.
// Positions advance in 32.32 fixed point, weights are in 1/128 of a pixel. The source rows
// (vertical) and the distance of the intermediate column from the output pixel (horizontal)
// stay the same over long runs of pixels; within a run the weight is the top bits of the
// position's fraction, which advances by the same step in every row, so one table of steps
// per pass serves all rows.
void warpframe(Image& image, const Similarity& m, Image& spare, int threads)
{
    const int W = image.width(), H = image.height();
    if (W < 2 || H < 2) return;
    spare.reshape(W, H);
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
    const double p = 1.0 + m.a, q = m.b;
    constexpr double kOne = 4294967296.0;
    constexpr std::int64_t kWhole = std::int64_t(1) << 32;
    // The output pixel (x, y) reads the source at X = p·(x − cx) − q·(y − cy) + tx + cx and
    // Y = q·(x − cx) + p·(y − cy) + ty + cy. The intermediate row y holds, at column u, the
    // source at (u, Ya): Ya = (q/p)·(u − cx − tx) + (p + q²/p)·(y − cy) + ty + cy.
    const auto dYa = std::int64_t(std::llround(q / p * kOne)), dX = std::int64_t(std::llround(p * kOne));
    // The fraction's advance from the row's first pixel, for each byte of a row.
    std::vector<std::uint32_t> stepY(3 * std::size_t(W)), stepX(3 * std::size_t(W));
    for (int u = 0; u < W; ++u)
        for (int c = 0; c < 3; ++c) {
            stepY[3 * std::size_t(u) + c] = std::uint32_t(std::uint64_t(u) * std::uint64_t(dYa));
            stepX[3 * std::size_t(u) + c] = std::uint32_t(std::uint64_t(u) * std::uint64_t(dX));
        }
    // Without rotation every row's horizontal pass has the same positions: its weights are
    // worked out once.
    std::vector<std::uint8_t> weightX;
    if (q == 0) {
        const auto X = std::uint32_t(std::llround((p * (0 - cx) + m.tx + cx) * kOne));
        weightX.resize(3 * std::size_t(W));
        for (std::size_t j = 0; j < weightX.size(); ++j) weightX[j] = std::uint8_t((X + stepX[j]) >> 25);
    }
    const std::uint8_t* const base = image.data();
    const std::size_t stride = image.stride();
    const std::size_t rowBytes = 3 * std::size_t(W);
    forbands(0, H, BandSettings{threads, 32}, [&, base, stride](int begin, int end) {
        std::vector<std::uint8_t> t(rowBytes);
        for (int y = begin; y < end; ++y) {
            const double ry = y - cy;
            // Vertical pass: runs of columns reading the same two source rows; above the
            // first row and below the last the edge row is taken.
            const std::int64_t Ya = std::llround(((q / p) * (0 - cx - m.tx) + (p + q * q / p) * ry + m.ty + cy) * kOne);
            wholeruns(Ya, dYa, W, [&](int u, int e, std::int64_t k) {
                const std::size_t j = 3 * std::size_t(u), n = 3 * std::size_t(e - u);
                if (k < 0)
                    std::memcpy(t.data() + j, base + j, n);
                else if (k >= H - 1)
                    std::memcpy(t.data() + j, base + std::size_t(H - 1) * stride + j, n);
                else {
                    const std::uint8_t* a = base + std::size_t(k) * stride + j;
                    if (dYa == 0)
                        blendbytes(a, a + stride, std::uint32_t(Ya) >> 25, t.data() + j, n);
                    else
                        blendbytes(a, a + stride, stepY.data() + j, std::uint32_t(Ya), t.data() + j, n);
                }
            });
            // Horizontal pass: runs of pixels whose intermediate column lies the same number
            // of columns away (the whole part of X − x); left of the first column and right of
            // the last the edge pixel is taken.
            const std::int64_t X = std::llround((p * (0 - cx) - q * ry + m.tx + cx) * kOne);
            std::uint8_t* const o = spare.row(y);
            wholeruns(X, dX - kWhole, W, [&](int x, int e, std::int64_t off) {
                const std::int64_t inFrom = std::clamp<std::int64_t>(-off, x, e);
                const std::int64_t inTo = std::clamp<std::int64_t>(W - 1 - off, inFrom, e);
                fillpixels(o + 3 * std::size_t(x), t.data(), inFrom - x);
                fillpixels(o + 3 * std::size_t(inTo), t.data() + rowBytes - 3, e - inTo);
                if (inTo > inFrom) {
                    const std::size_t j = 3 * std::size_t(inFrom);
                    const std::uint8_t* a = t.data() + 3 * std::size_t(inFrom + off);
                    const std::size_t n = 3 * std::size_t(inTo - inFrom);
                    if (q == 0)
                        blendbytes(a, a + 3, weightX.data() + j, o + j, n);
                    else
                        blendbytes(a, a + 3, stepX.data() + j, std::uint32_t(X), o + j, n);
                }
            });
        }
    });
    std::swap(image, spare);
}

}  // namespace veltran
