// Bilinear resampling to a new size, in one stage or, for large factors, in two.
#include <utility>
#include <vector>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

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

template <int Bpp>
void resampleRows(const Image& src, Image& dst)
{
    std::vector<int> x0, y0;
    std::vector<double> fx, fy;
    const int cols = sourcePositions(src.width(), dst.width(), x0, fx);
    const int rows = sourcePositions(src.height(), dst.height(), y0, fy);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* a = src.row(y0[y]);
        const std::uint8_t* b = src.row(y0[y] + 1);
        const double wy = fy[y];
        std::uint8_t* d = dst.row(y);
        for (int x = 0; x < cols; ++x) {
            const int i = x0[x] * Bpp;
            for (int c = 0; c < Bpp; ++c)
                d[x * Bpp + c] = detail::roundToByte(detail::bilinear(
                    a[i + c], a[i + Bpp + c], b[i + c], b[i + Bpp + c], fx[x], wy));
        }
    }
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
    dst.resize(newWidth, newHeight, src.format());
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
