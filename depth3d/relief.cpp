// The relief picture: the depth map's green channel as grey, the result's structure blended
// in, shadow dots where the depth falls toward the bottom right, the dark half stretched.
#include "depth3d/relief.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/pixgraph.h"

namespace veltran {

void blendgrey(Image& a, const Image& b, long double x)
{
    if (std::fabs(1 - x) < 0.1L) return;
    if (a.width() != b.width() || a.height() != b.height() || a.isGrey() || b.isGrey())
        throw std::invalid_argument("blendgrey: pictures of different sizes or formats");
    const int k = int(std::nearbyint(256 * x));
    const int last = 3 * a.width() - 3;
    for (int y = 1; y < a.height(); ++y) {
        std::uint8_t* ra = a.row(y);
        const std::uint8_t* rb = b.row(y);
        for (int i = 0; i <= last; ++i) ra[i] = std::uint8_t((k * ra[i] + (256 - k) * rb[i]) >> 8);
    }
}

void relief(Image& image, const Image& depthmap, const ReliefSettings& s, ReliefRandom& random)
{
    if (image.width() != depthmap.width() || image.height() != depthmap.height() || image.isGrey() || depthmap.isGrey())
        throw std::invalid_argument("relief: pictures of different sizes or formats");
    const int w = image.width(), h = image.height();
    Image D = depthmap;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = D.row(y);
        for (int x = 0; x < w; ++x) row[3 * x] = row[3 * x + 2] = row[3 * x + 1];
    }
    if (s.overlay > 0) {
        Image G(w, h);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = image.row(y);
            std::uint8_t* dst = G.row(y);
            for (int x = 0; x < w; ++x) {
                const std::uint8_t grey = std::uint8_t((11 * src[3 * x] + 59 * src[3 * x + 1] + 30 * src[3 * x + 2] + 50) / 100);
                dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = grey;
            }
        }
        blendgrey(D, G, (100 - static_cast<long double>(s.overlay)) / 100);
    }
    // The shade of every possible slope (−510 … 510), worked out once.
    const long double a = static_cast<long double>(s.intensity) / 100;
    std::vector<int> shades(1021);
    for (int slope = -510; slope <= 510; ++slope) shades[std::size_t(slope + 510)] = int(std::nearbyint(a * slope));
    const auto M = [&depthmap](int x, int y) { return int(depthmap.row(y)[3 * x + 1]); };
    for (int y = 3; y <= h - 4; ++y)
        for (int x = 3; x <= w - 4; ++x) {
            if (random.percent() < 100 - s.density) continue;
            const int slope = M(x - 1, y - 1) + M(x - 3, y - 3) - M(x + 1, y + 1) - M(x + 3, y + 3);
            const int shade = shades[std::size_t(slope + 510)];
            std::uint8_t* p = D.row(y) + 3 * x;
            p[0] = p[1] = p[2] = std::uint8_t(std::clamp(p[0] - shade, 0, 255));
        }
    image = std::move(D);
    tonestretch(image, image, 50, 2);
}

}  // namespace veltran
