// Bilinear resampling to a new size, in one stage or, for large factors, in two.
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"
#include "engine/row_clones.h"

namespace veltran {

namespace {

// Source coordinates of the output positions 0, 1, ...: i / (newSize / (size − 1)). They grow
// with i, so the usable positions (source strictly inside 0..size − 1) form a prefix; the
// returned count is its length. A source of one row or column has no usable position.
int sourcePositions(int size, int newSize, std::vector<int>& whole, std::vector<double>& frac)
{
    whole.resize(std::size_t(newSize));
    frac.resize(std::size_t(newSize));
    const double q = double(newSize) / double(size - 1);
    int count = 0;
    for (; count < newSize; ++count) {
        const double s = double(count) / q;
        if (!(s >= 0.0 && s < double(size - 1))) break;
        whole[count] = int(s);
        frac[count] = s - double(whole[count]);
    }
    return count;
}

// One source row blended horizontally: for every usable output column and channel,
// (1 − fx)·P(x0) + fx·P(x0 + 1), the inner bracket of the bilinear formula.
template <int Bpp>
void blendRow(const std::uint8_t* src, const std::vector<int>& x0, const std::vector<double>& fx, int cols,
              double* out)
{
    for (int x = 0; x < cols; ++x) {
        const std::uint8_t* p = src + std::size_t(x0[x]) * Bpp;
        const double wx = fx[x], gx = 1.0 - wx;
        for (int c = 0; c < Bpp; ++c) out[x * Bpp + c] = gx * p[c] + wx * p[c + Bpp];
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The same for 24-bit rows, a pixel's three channels in one four-lane vector: the source row
// as doubles (one spare value at its end), and out with room for one spare value after the
// last pixel, which each pixel's fourth lane overwrites before the next pixel writes there.
// The products and the sum are the plain version's, so the values are identical.
__attribute__((target("avx"))) void blendRowBgr(const double* row, const std::vector<int>& x0,
                                                const std::vector<double>& fx, int cols, double* out)
{
    for (int x = 0; x < cols; ++x) {
        const double* p = row + std::size_t(x0[x]) * 3;
        const double wx = fx[x], gx = 1.0 - wx;
        const __m256d left = _mm256_mul_pd(_mm256_set1_pd(gx), _mm256_loadu_pd(p));
        const __m256d right = _mm256_mul_pd(_mm256_set1_pd(wx), _mm256_loadu_pd(p + 3));
        _mm256_storeu_pd(out + 3 * x, _mm256_add_pd(left, right));
    }
}

bool blendRowBgrSupported()
{
    static const bool yes = __builtin_cpu_supports("avx");
    return yes;
}
#else
void blendRowBgr(const double*, const std::vector<int>&, const std::vector<double>&, int, double*) {}
bool blendRowBgrSupported() { return false; }
#endif

VELTRAN_ROW_CLONES void bytesToDoubles(const std::uint8_t* __restrict in, double* __restrict out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
}

// Rows of the source blended horizontally, by the vector version where it runs.
template <int Bpp>
class RowBlender {
public:
    RowBlender(const Image& src, const std::vector<int>& x0, const std::vector<double>& fx, int cols)
        : src_(src), x0_(x0), fx_(fx), cols_(cols), wide_(Bpp == 3 && blendRowBgrSupported())
    {
        if (wide_) row_.resize(src.rowBytes() + 1);
    }
    // out has room for cols · Bpp + 1 values.
    void blend(int y, double* out)
    {
        if (!wide_) {
            blendRow<Bpp>(src_.row(y), x0_, fx_, cols_, out);
            return;
        }
        bytesToDoubles(src_.row(y), row_.data(), src_.rowBytes());
        blendRowBgr(row_.data(), x0_, fx_, cols_, out);
    }

private:
    const Image& src_;
    const std::vector<int>& x0_;
    const std::vector<double>& fx_;
    int cols_;
    bool wide_;
    std::vector<double> row_;
};

// The vertical blend of two horizontally blended rows, rounded to bytes.
VELTRAN_ROW_CLONES void blendColumns(const double* __restrict a, const double* __restrict b, double wy,
                                     std::uint8_t* __restrict d, std::size_t n)
{
    const double gy = 1.0 - wy;
    for (std::size_t i = 0; i < n; ++i) d[i] = detail::roundBlend(gy * a[i] + wy * b[i]);
}

// Separable evaluation of the bilinear formula, term for term in the same order: each source
// row is blended horizontally once and kept while consecutive output rows use it, then the
// vertical blend runs over contiguous doubles.
template <int Bpp>
void resampleRows(const Image& src, Image& dst)
{
    std::vector<int> x0, y0;
    std::vector<double> fx, fy;
    const int cols = sourcePositions(src.width(), dst.width(), x0, fx);
    const int rows = sourcePositions(src.height(), dst.height(), y0, fy);
    const std::size_t n = std::size_t(cols) * Bpp;
    std::vector<double> upper(n + 1), lower(n + 1);
    RowBlender<Bpp> blender(src, x0, fx, cols);
    int upperRow = -1, lowerRow = -1;
    for (int y = 0; y < rows; ++y) {
        const int top = y0[y];
        if (top != upperRow) {
            if (top == lowerRow)
                std::swap(upper, lower);
            else
                blender.blend(top, upper.data());
            upperRow = top;
            blender.blend(top + 1, lower.data());
            lowerRow = top + 1;
        }
        blendColumns(upper.data(), lower.data(), fy[y], dst.row(y), n);
        std::memset(dst.row(y) + n, 0, dst.rowBytes() - n);
    }
    for (int y = rows; y < dst.height(); ++y) std::memset(dst.row(y), 0, dst.rowBytes());
}

}  // namespace

void resample(const Image& src, Image& dst, int newWidth, int newHeight)
{
    if (&src == &dst) {
        Image out;
        resample(src, out, newWidth, newHeight);
        dst = std::move(out);
        return;
    }
    // Every byte is written: the pixels whose source falls outside are cleared as they come.
    dst.reshape(newWidth, newHeight, src.format());
    if (src.isGrey())
        resampleRows<1>(src, dst);
    else
        resampleRows<3>(src, dst);
}

std::vector<ResizeStage> resizestages(int width, int height, int newWidth, int newHeight)
{
    // One bilinear stage blurs or aliases badly beyond a factor of about 3, so large changes
    // go through an intermediate size.
    if (double(newWidth) / double(width) > 3.01)
        return {{(newWidth + 1) / 2, (newHeight + 1) / 2}, {newWidth, newHeight}};
    if (double(width) / double(newWidth) <= 3.01) return {{newWidth, newHeight}};
    return {{2 * newWidth, 2 * newHeight}, {newWidth, newHeight}};
}

void resizebmp(const Image& src, Image& dst, int newWidth, int newHeight)
{
    const auto stages = resizestages(src.width(), src.height(), newWidth, newHeight);
    if (stages.size() == 1) {
        resample(src, dst, newWidth, newHeight);
        return;
    }
    Image between;
    resample(src, between, stages[0].width, stages[0].height);
    resample(between, dst, newWidth, newHeight);
}

}  // namespace veltran
