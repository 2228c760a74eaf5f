// Preparing the depth index for the projection: the neighbour filter that smooths its depth
// byte, and the sinking of unreliable pixels to the farthest depth.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "depth3d/projection.h"

namespace veltran {

namespace {

// The part of the neighbour sum that no earlier write of the same row changes: everything but
// the pixel two to the left, which the in-place filter has already replaced.
void fixedsums(const std::uint8_t* P, const std::uint8_t* Q, const std::uint8_t* R, int first, int end, int step,
               std::vector<unsigned>& sums)
{
    sums.resize(std::size_t(std::max(0, (end - first + step - 1) / step)));
    std::size_t i = 0;
    for (int d = first; d < end; d += step, ++i)
        sums[i] = 2u * (P[d - 6] + P[d + 6] + R[d - 6] + R[d + 6]) + 10u + 3u * (P[d] + Q[d + 6] + R[d]);
}

}  // namespace

void channelfilter(const Image& src, Image& dst, int amount, int step, int offset)
{
    if (src.isGrey()) throw std::invalid_argument("channelfilter: 24-bit pictures only");
    if (step < 1) throw std::invalid_argument("channelfilter: step below 1");
    const bool inPlace = &src == &dst;
    if (!inPlace) dst = src;
    if (amount == 0) return;
    const int w = dst.width(), h = dst.height();
    const int first = offset + 6, end = 3 * w - 9;
    // In place the rows above are read filtered and the rows below as they were; otherwise
    // every read sees the source.
    const Image& from = inPlace ? dst : src;
    std::vector<unsigned> sums;
    for (int y = 2; y <= h - 3; ++y) {
        const std::uint8_t* P = from.row(y - 2);
        const std::uint8_t* Q = from.row(y);
        const std::uint8_t* R = from.row(y + 2);
        std::uint8_t* out = dst.row(y);
        fixedsums(P, Q, R, first, end, step, sums);
        std::size_t i = 0;
        if (amount == -100) {
            // v = m exactly, and m never leaves 0..255.
            for (int d = first; d < end; d += step, ++i) out[d] = std::uint8_t((sums[i] + 3u * Q[d - 6]) / 20u);
        } else {
            for (int d = first; d < end; d += step, ++i) {
                const int m = int(((sums[i] + 3u * Q[d - 6]) / 20u) & 0xFFu);
                const int was = out[d];
                const int v = was + amount * (was - m) / 100;
                out[d] = std::uint8_t(v > 254 ? 255 : v < 1 ? 0 : v);
            }
        }
    }
}

void smoothdepth(Image& depthindex)
{
    channelfilter(depthindex, depthindex, -100, 3, 2);
    channelfilter(depthindex, depthindex, -100, 3, 2);
}

void sinkbackground(Image& depthindex, std::uint8_t contrastLimit)
{
    const int w = depthindex.width();
    for (int y = 3; y <= depthindex.height() - 3; ++y) {
        std::uint8_t* row = depthindex.row(y);
        for (int d = 9; d < 3 * w - 9; d += 3)
            if (row[d] < contrastLimit) row[d + 2] = 255;
    }
}

}  // namespace veltran
