// Whole-frame scaling and rotation for the alignment, giving exactly the bytes of zoombmp and
// rotatebmp: the same source positions and the same floating-point expressions in the same
// order, with the work that repeats across rows or columns done once.
#include "engine/align_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/parallel.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

namespace {

// The two inner loops of the scaling, compiled also for AVX2 where the processor has it (four
// doubles a step instead of two). Without FMA the arithmetic, and so every byte, is the same.
// Not in ThreadSanitizer builds (see engine/row_clones.h).
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VELTRAN_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VELTRAN_WIDE_LOOP
#endif

// o[i] := rest[i]·left[i] + frac[i]·right[i]: the horizontal blend of a run of source bytes.
VELTRAN_WIDE_LOOP void blendRun(const std::uint8_t* __restrict left, const std::uint8_t* __restrict right,
                                const double* __restrict rest, const double* __restrict frac, double* __restrict o,
                                std::size_t len)
{
    for (std::size_t i = 0; i < len; ++i) o[i] = rest[i] * left[i] + frac[i] * right[i];
}

// out[i] := round(gy·upper[i] + wy·lower[i]) as a byte: the vertical blend of two blended rows.
VELTRAN_WIDE_LOOP void mixRows(const double* __restrict upper, const double* __restrict lower, double gy, double wy,
                               std::uint8_t* __restrict out, std::size_t len)
{
    for (std::size_t i = 0; i < len; ++i) out[i] = detail::roundBlend(gy * upper[i] + wy * lower[i]);
}

template <int Bpp>
void zoomRows(const Image& src, Image& out, double fy, double fx, int threads)
{
    const int w = src.width(), h = src.height();
    const double midX = w / 2.0, midY = h / 2.0;
    // Columns whose source lies inside, with their left source column and blend weights.
    std::vector<int> xs, x0s;
    std::vector<double> fracs, rests;
    for (int x = 0; x < w; ++x) {
        const double sx = midX + (x - midX) / fx;
        if (!(sx >= 0.0 && sx < double(w - 1))) continue;
        xs.push_back(x);
        x0s.push_back(int(sx));
        fracs.push_back(sx - int(sx));
        rests.push_back(1.0 - (sx - int(sx)));
    }
    const std::size_t n = xs.size();
    const bool contiguous = n > 0 && xs.back() - xs.front() == int(n) - 1;
    // Per byte of the blended row: the weights of the left and right source pixel, and runs of
    // columns whose left source column advances by one each, so a run reads the source row
    // straight through.
    std::vector<double> rest(n * Bpp), frac(n * Bpp);
    for (std::size_t k = 0; k < n; ++k)
        for (int c = 0; c < Bpp; ++c) {
            rest[k * Bpp + c] = rests[k];
            frac[k * Bpp + c] = fracs[k];
        }
    struct Run {
        std::size_t from, to;  // bytes of the blended row
        std::ptrdiff_t offset; // source byte of blended byte i: i + offset
    };
    std::vector<Run> runs;
    for (std::size_t k = 0; k < n; ++k) {
        const std::ptrdiff_t offset = std::ptrdiff_t(x0s[k]) * Bpp - std::ptrdiff_t(k) * Bpp;
        if (!runs.empty() && runs.back().offset == offset && runs.back().to == k * Bpp)
            runs.back().to += Bpp;
        else
            runs.push_back({k * Bpp, k * Bpp + Bpp, offset});
    }
    // Output rows depend on source rows only, so bands of them are made apart, each keeping
    // its own blended rows.
    forbands(0, h, BandSettings{threads}, [&](int firstRow, int endRow) {
        // Horizontal blends of two source rows, kept while consecutive output rows read them.
        std::vector<double> blendA(n * Bpp), blendB(n * Bpp);
        int rowA = -1, rowB = -1;
        auto blendRow = [&](int y, std::vector<double>& into) {
            const std::uint8_t* p = src.row(y);
            double* out = into.data();
            const double* r = rest.data();
            const double* f = frac.data();
            for (const Run& run : runs) {
                const std::uint8_t* left = p + (std::ptrdiff_t(run.from) + run.offset);
                const std::uint8_t* right = left + Bpp;
                blendRun(left, right, r + run.from, f + run.from, out + run.from, run.to - run.from);
            }
        };
        // Makes source rows y0 and y0 + 1 available, blending only the ones not kept already.
        auto blendPair = [&](int y0) -> std::pair<const double*, const double*> {
            const bool haveTop = rowA == y0 || rowB == y0, haveBottom = rowA == y0 + 1 || rowB == y0 + 1;
            if (!haveTop && !haveBottom) {
                blendRow(y0, blendA);
                blendRow(y0 + 1, blendB);
                rowA = y0;
                rowB = y0 + 1;
            } else if (!haveTop) {
                std::vector<double>& spare = rowA == y0 + 1 ? blendB : blendA;
                blendRow(y0, spare);
                (rowA == y0 + 1 ? rowB : rowA) = y0;
            } else if (!haveBottom) {
                std::vector<double>& spare = rowA == y0 ? blendB : blendA;
                blendRow(y0 + 1, spare);
                (rowA == y0 ? rowB : rowA) = y0 + 1;
            }
            return {(rowA == y0 ? blendA : blendB).data(), (rowA == y0 + 1 ? blendA : blendB).data()};
        };

        for (int y = firstRow; y < endRow; ++y) {
            const double sy = midY + (y - midY) / fy;
            const bool inside = sy >= 0.0 && sy < double(h - 1) && n > 0;
            // Pixels whose source lies outside keep their values.
            if (!inside || !contiguous) {
                std::memcpy(out.row(y), src.row(y), src.rowBytes());
            } else {
                const std::size_t head = std::size_t(xs.front()) * Bpp, tail = std::size_t(xs.back() + 1) * Bpp;
                std::memcpy(out.row(y), src.row(y), head);
                std::memcpy(out.row(y) + tail, src.row(y) + tail, src.rowBytes() - tail);
            }
            if (!inside) continue;
            const int y0 = int(sy);
            const double wy = sy - y0, gy = 1.0 - wy;
            const auto [u, l] = blendPair(y0);
            std::uint8_t* o = out.row(y);
            if (contiguous) {
                // One run of output bytes: the blend and the rounding vectorise.
                mixRows(u, l, gy, wy, o + std::size_t(xs.front()) * Bpp, n * Bpp);
            } else {
                for (std::size_t k = 0; k < n; ++k)
                    for (int c = 0; c < Bpp; ++c)
                        o[std::size_t(xs[k]) * Bpp + c] = detail::roundBlend(gy * u[k * Bpp + c] + wy * l[k * Bpp + c]);
            }
        }
    });
}

// A run of pixels whose left source pixels lie in the rows above (up) and below (lo): each
// channel the bilinear blend with the pixel's fractions, clamped to a byte.
template <int Bpp>
VELTRAN_WIDE_LOOP void blendTurned(const std::uint8_t* __restrict up, const std::uint8_t* __restrict lo,
                                   const double* __restrict fx, const double* __restrict fy,
                                   std::uint8_t* __restrict out, std::size_t pixels)
{
    // roundToByte without branches: adding and removing 2^52 rounds a value of 0..2^52 to
    // an integer with halves to even; a negative one comes out negative (possibly off by a
    // half), and the whole number is then clamped to 0..255 — what rounding and clamping gives.
    constexpr double kTwo52 = 4503599627370496.0;
    for (std::size_t p = 0; p < pixels; ++p) {
        const double x = fx[p], y = fy[p];
        for (int c = 0; c < Bpp; ++c) {
            const std::size_t i = p * Bpp + c;
            const double v = detail::bilinear(up[i], up[i + Bpp], lo[i], lo[i + Bpp], x, y);
            const double r = (v + kTwo52) - kTwo52;
            const int q = int(r < 255.0 ? r : 255.0);
            out[i] = std::uint8_t(q < 0 ? 0 : q);
        }
    }
}

template <int Bpp>
void rotateRows(const Image& src, Image& out, int cx, int cy, double s, double c, int threads)
{
    const int w = src.width(), h = src.height();
    const std::size_t n = static_cast<std::size_t>(w);
    std::vector<double> colC(n), colS(n);
    for (int x = 0; x < w; ++x) {
        const double dx = double(x - cx);
        colC[std::size_t(x)] = dx * c;
        colS[std::size_t(x)] = dx * s;
    }
    const double fcx = cx, fcy = cy, right = double(w - 1), bottom = double(h - 1);
    // Marks a pixel that keeps its value.
    constexpr int kKeep = -1;
    // Output rows depend on source rows only: bands of them are made apart, each with its own
    // row tables.
    forbands(0, h, BandSettings{threads}, [&](int firstRow, int endRow) {
        std::vector<double> fxp(n), fyp(n);
        std::vector<int> offsets(n), rows(n);
        for (int y = firstRow; y < endRow; ++y) {
            std::memcpy(out.row(y), src.row(y), src.rowBytes());
            const double dy = double(y - cy);
            const double rowS = dy * s, rowC = dy * c;
            // Every pixel's source and fractions, in one pass without branches. Sources in
            // (−1, 0) truncate to 0 with a negative fraction; the extrapolated value is clamped to
            // a byte, as the rotation primitive does.
            for (int x = 0; x < w; ++x) {
                const std::size_t i = std::size_t(x);
                const double sx = colC[i] - rowS + fcx;
                const double sy = colS[i] + rowC + fcy;
                const int inside = int(sx > -1.0) & int(sx < right) & int(sy > -1.0) & int(sy < bottom);
                // Positions lie within a few frame sizes of the frame, so they convert safely.
                const int x0 = int(sx), y0 = int(sy);
                fxp[i] = sx - x0;
                fyp[i] = sy - y0;
                offsets[i] = x0 - x;
                rows[i] = (inside & int(x0 <= w - 2) & int(y0 <= h - 2)) ? y0 : kKeep;
            }
            // Runs of pixels reading the same two source rows at a steady column offset: each is
            // one pass over contiguous bytes.
            int x = 0;
            while (x < w) {
                const int row0 = rows[std::size_t(x)], offset = offsets[std::size_t(x)];
                if (row0 == kKeep) {
                    ++x;
                    continue;
                }
                int end = x + 1;
                while (end < w && rows[std::size_t(end)] == row0 && offsets[std::size_t(end)] == offset) ++end;
                const std::uint8_t* up = src.row(row0) + std::size_t(x + offset) * Bpp;
                const std::uint8_t* lo = src.row(row0 + 1) + std::size_t(x + offset) * Bpp;
                blendTurned<Bpp>(up, lo, fxp.data() + x, fyp.data() + x, out.row(y) + std::size_t(x) * Bpp,
                                 std::size_t(end - x));
                x = end;
            }
        }
    });
}

}  // namespace

void zoomframe(Image& image, double fy, double fx, Image& spare, int threads)
{
    const auto nearOne = [](double f) { return f >= 0.999 && f <= 1.001; };
    if (nearOne(fy) && nearOne(fx)) return;
    spare.reshape(image.width(), image.height(), image.format());
    if (image.isGrey())
        zoomRows<1>(image, spare, fy, fx, threads);
    else
        zoomRows<3>(image, spare, fy, fx, threads);
    std::swap(image, spare);
}

void zoomframe(Image& image, double fy, double fx)
{
    Image spare;
    zoomframe(image, fy, fx, spare);
}

void rotateframe(Image& image, int cx, int cy, double angle, Image& spare, int threads)
{
    const double rad = angle * std::numbers::pi / 180.0;
    const double s = std::sin(rad), c = std::cos(rad);
    spare.reshape(image.width(), image.height(), image.format());
    if (image.isGrey())
        rotateRows<1>(image, spare, cx, cy, s, c, threads);
    else
        rotateRows<3>(image, spare, cx, cy, s, c, threads);
    std::swap(image, spare);
}

void rotateframe(Image& image, int cx, int cy, double angle)
{
    Image spare;
    rotateframe(image, cx, cy, angle, spare);
}

}  // namespace veltran
