// Preparing the depth index for the projection: the neighbour filter that smooths its depth
// byte, and the sinking of unreliable pixels to the farthest depth.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "depth3d/channel_planes.h"
#include "depth3d/projection.h"
#include "engine/row_clones.h"

namespace veltran {


namespace {

// The part of a row's neighbour means that no earlier write of the same pass changes (all but
// the value two to the left), for one grey plane: P, Q, R are rows y − 2, y, y + 2.
VELTRAN_ROW_CLONES
void planesums(const std::uint8_t* P, const std::uint8_t* Q, const std::uint8_t* R, int n, std::uint16_t* sums)
{
    for (int x = 2; x < n; ++x)
        sums[x] = std::uint16_t(2 * (P[x - 2] + P[x + 2] + R[x - 2] + R[x + 2]) + 10 + 3 * (P[x] + Q[x + 2] + R[x]));
}

// One in-place pass of the mean over pixels 2 .. w − 4 of rows 2 .. h − 3 of a grey plane.
// A value waits only for the one two pixels to its left, and row y + 1 reads neither row y
// nor anything row y changes, so rows y and y + 1 run side by side: four independent chains,
// kept in registers.
void meanpass(Image& plane, std::vector<std::uint16_t>& sumsA, std::vector<std::uint16_t>& sumsB)
{
    const int w = plane.width(), h = plane.height();
    const int last = w - 4;  // pixels 2 .. last
    if (last < 2) return;
    sumsA.resize(std::size_t(w));
    sumsB.resize(std::size_t(w));
    int y = 2;
    for (; y + 1 <= h - 3; y += 2) {
        planesums(plane.row(y - 2), plane.row(y), plane.row(y + 2), last + 1, sumsA.data());
        planesums(plane.row(y - 1), plane.row(y + 1), plane.row(y + 3), last + 1, sumsB.data());
        std::uint8_t* a = plane.row(y);
        std::uint8_t* b = plane.row(y + 1);
        unsigned a0 = a[0], a1 = a[1], b0 = b[0], b1 = b[1];
        int x = 2;
        for (; x + 1 <= last; x += 2) {
            a0 = (sumsA[std::size_t(x)] + 3u * a0) / 20u;
            b0 = (sumsB[std::size_t(x)] + 3u * b0) / 20u;
            a1 = (sumsA[std::size_t(x) + 1] + 3u * a1) / 20u;
            b1 = (sumsB[std::size_t(x) + 1] + 3u * b1) / 20u;
            a[x] = std::uint8_t(a0);
            b[x] = std::uint8_t(b0);
            a[x + 1] = std::uint8_t(a1);
            b[x + 1] = std::uint8_t(b1);
        }
        if (x <= last) {
            a[x] = std::uint8_t((sumsA[std::size_t(x)] + 3u * a0) / 20u);
            b[x] = std::uint8_t((sumsB[std::size_t(x)] + 3u * b0) / 20u);
        }
    }
    if (y <= h - 3) {
        planesums(plane.row(y - 2), plane.row(y), plane.row(y + 2), last + 1, sumsA.data());
        std::uint8_t* a = plane.row(y);
        for (int x = 2; x <= last; ++x) a[x] = std::uint8_t((sumsA[std::size_t(x)] + 3u * a[x - 2]) / 20u);
    }
}

VELTRAN_ROW_CLONES
void sinkrow(const std::uint8_t* score, std::uint8_t* depth, int from, int to, std::uint8_t limit)
{
    for (int x = from; x < to; ++x) depth[x] = score[x] < limit ? std::uint8_t(255) : depth[x];
}

// The part of the neighbour sum that no earlier write of the same row changes, for one byte
// of every `step` in 24-bit rows.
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
        for (int d = first; d < end; d += step, ++i) {
            const int m = int(((sums[i] + 3u * Q[d - 6]) / 20u) & 0xFFu);
            const int was = out[d];
            const int v = was + amount * (was - m) / 100;
            out[d] = std::uint8_t(v > 254 ? 255 : v < 1 ? 0 : v);
        }
    }
}

Image projectiondepth(const Image& depthindex, bool sink, std::uint8_t contrastLimit)
{
    // Twice the in-place filter on the depth byte with amount −100, where each value becomes
    // the mean itself (it never leaves 0..255). The filter touches that byte only and reads
    // it two pixels apart, so it runs on the depth bytes gathered into one grey plane.
    if (depthindex.isGrey()) throw std::invalid_argument("projectiondepth: 24-bit pictures only");
    const int w = depthindex.width(), h = depthindex.height();
    // Every row is gathered below, so the plane needs no clearing first.
    Image plane;
    plane.reshape(w, h, PixelFormat::Grey8);
    std::vector<std::uint8_t> score(std::size_t(std::max(w, 0)));
    for (int y = 0; y < h; ++y) {
        gatherchannel(depthindex.row(y), w, 2, plane.row(y));
        if (sink && y >= 3 && y <= h - 3) {
            gatherchannel(depthindex.row(y), w, 0, score.data());
            sinkrow(score.data(), plane.row(y), 3, w - 3, contrastLimit);  // pixels 3 .. w − 4
        }
    }
    std::vector<std::uint16_t> sumsA, sumsB;
    meanpass(plane, sumsA, sumsB);
    meanpass(plane, sumsA, sumsB);
    return plane;
}

void smoothdepth(Image& depthindex)
{
    const Image plane = projectiondepth(depthindex, false, 0);
    // Bytes outside the filtered rows and pixels go back as they came.
    for (int y = 2; y <= depthindex.height() - 3; ++y) scatterchannel(depthindex.row(y), depthindex.width(), 2, plane.row(y));
}

void sinkbackground(Image& depthindex, std::uint8_t contrastLimit)
{
    const int w = depthindex.width();
    std::vector<std::uint8_t> score(std::size_t(std::max(w, 0))), depth(std::size_t(std::max(w, 0)));
    for (int y = 3; y <= depthindex.height() - 3; ++y) {
        std::uint8_t* row = depthindex.row(y);
        gatherchannel(row, w, 0, score.data());
        gatherchannel(row, w, 2, depth.data());
        sinkrow(score.data(), depth.data(), 3, w - 3, contrastLimit);  // pixels 3 .. w − 4
        scatterchannel(row, w, 2, depth.data());
    }
}

}  // namespace veltran
