// Colour saturation: each channel's distance from the pixel's luminance is scaled by a
// percentage.
#include <algorithm>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

void setsat(Image& image, std::uint16_t percent)
{
    if (percent == 100) return;
    detail::requireBgr(image, "setsat");
    const int s = percent;
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const int luma = (11 * p[0] + 59 * p[1] + 30 * p[2] + 50) / 100;
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(std::clamp(luma + s * (p[c] - luma) / 100, 0, 255));
        }
    }
}

}  // namespace veltran
