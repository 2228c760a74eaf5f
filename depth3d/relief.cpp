// The relief picture: the depth map's green channel as grey, the result's structure blended
// in, shadow dots where the depth falls toward the bottom right, the dark half stretched.
#include "depth3d/relief.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/pixgraph.h"
#include "engine/row_clones.h"

namespace veltran {

namespace {

// One row of `blendgrey`: bytes 0 … last.
void blendrow(std::uint8_t* __restrict a, const std::uint8_t* __restrict b, int k, int last)
{
    for (int i = 0; i <= last; ++i) a[i] = std::uint8_t((k * a[i] + (256 - k) * b[i]) >> 8);
}

// The grey of each pixel of a row (the result's structure) and the depth map's green.
VELTRAN_ROW_CLONES_AVX2
void greysrow(const std::uint8_t* __restrict row, int w, std::uint8_t* __restrict out)
{
    for (int x = 0; x < w; ++x)
        out[x] = std::uint8_t((11 * row[3 * x] + 59 * row[3 * x + 1] + 30 * row[3 * x + 2] + 50) / 100);
}

VELTRAN_ROW_CLONES_AVX2
void greensrow(const std::uint8_t* __restrict row, int w, std::uint8_t* __restrict out)
{
    for (int x = 0; x < w; ++x) out[x] = row[3 * x + 1];
}

// Each pixel's value through the curve, into its three bytes.
VELTRAN_ROW_CLONES_AVX2
void expandrow(const std::uint8_t* __restrict value, int w, const std::uint8_t* __restrict curve, std::uint8_t* __restrict row)
{
    for (int x = 0; x < w; ++x) {
        const std::uint8_t v = curve[value[x]];
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
    }
}

// The weight k of `blendgrey`, or −1 when x lies within 0.1 of 1 and nothing is blended.
int blendweight(long double x) { return std::fabs(1 - x) < 0.1L ? -1 : int(std::nearbyint(256 * x)); }

}  // namespace

void blendgrey(Image& a, const Image& b, long double x)
{
    const int k = blendweight(x);
    if (k < 0) return;
    if (a.width() != b.width() || a.height() != b.height() || a.isGrey() || b.isGrey())
        throw std::invalid_argument("blendgrey: pictures of different sizes or formats");
    for (int y = 1; y < a.height(); ++y) blendrow(a.row(y), b.row(y), k, 3 * a.width() - 3);
}

void relief(Image& image, const Image& depthmap, const ReliefSettings& s, ReliefRandom& random)
{
    if (image.width() != depthmap.width() || image.height() != depthmap.height() || image.isGrey() || depthmap.isGrey())
        throw std::invalid_argument("relief: pictures of different sizes or formats");
    const int w = image.width(), h = image.height();
    // The steps (the depth map's green as grey, the result's grey blended in from row 1 on,
    // the shadow dots, the stretch of the dark half) run row by row in place: each row of the
    // result is read once, for its grey, before its relief replaces it.
    const int k = s.overlay > 0 ? blendweight((100 - static_cast<long double>(s.overlay)) / 100) : -1;
    // The shade of every possible slope (−510 … 510), worked out once.
    const long double a = static_cast<long double>(s.intensity) / 100;
    std::vector<int> shades(1021);
    for (int slope = -510; slope <= 510; ++slope) shades[std::size_t(slope + 510)] = int(std::nearbyint(a * slope));
    std::uint8_t curve[256];
    for (int v = 0; v < 256; ++v) curve[v] = std::uint8_t(v);
    {
        // tonestretch(…, 50, 2) on one byte: the curve for the dark half, 127 and up unchanged.
        Image probe(256, 1, PixelFormat::Grey8);
        for (int v = 0; v < 256; ++v) probe.row(0)[v] = std::uint8_t(v);
        tonestretch(probe, probe, 50, 2);
        for (int v = 0; v < 256; ++v) curve[v] = probe.row(0)[v];
    }
    const int threshold = 100 - s.density;
    // Every byte of a pixel carries the same value through all steps but one: the blend stops
    // at the first byte of the row's last pixel, whose other two keep the green. So the steps
    // work on one value per pixel, and the three bytes are written at the end.
    std::vector<std::uint8_t> value(static_cast<std::size_t>(w)), structure(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = image.row(y);
        const std::uint8_t* m = depthmap.row(y);
        const bool blend = k >= 0 && y >= 1;
        if (blend) greysrow(row, w, structure.data());
        greensrow(m, w, value.data());
        if (blend) blendrow(value.data(), structure.data(), k, w - 1);
        if (y >= 3 && y <= h - 4) {
            const std::uint8_t* up1 = depthmap.row(y - 1) + 1;
            const std::uint8_t* up3 = depthmap.row(y - 3) + 1;
            const std::uint8_t* dn1 = depthmap.row(y + 1) + 1;
            const std::uint8_t* dn3 = depthmap.row(y + 3) + 1;
            // Every pixel draws its number; a dot where it reaches the threshold. The three bytes
            // of a pixel are equal here (the last pixel, whose two bytes are not blended, is
            // never dotted), so the choice is a select, not a branch the processor would guess.
            for (int x = 3; x <= w - 4; ++x) {
                const bool dot = random.percent() >= threshold;
                const int slope = up1[3 * (x - 1)] + up3[3 * (x - 3)] - dn1[3 * (x + 1)] - dn3[3 * (x + 3)];
                std::uint8_t& v = value[std::size_t(x)];
                const std::uint8_t shaded = std::uint8_t(std::clamp(v - shades[std::size_t(slope + 510)], 0, 255));
                v = dot ? shaded : v;
            }
        }
        expandrow(value.data(), w, curve, row);
        if (blend && w > 0) row[3 * (w - 1) + 1] = row[3 * (w - 1) + 2] = curve[m[3 * (w - 1) + 1]];
    }
}

}  // namespace veltran
