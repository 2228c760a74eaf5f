// Box-filtered half-size reductions for display.
#include "editing/display_reduction.h"

#include <algorithm>

namespace veltran {

void halveForDisplay(const Image& src, Image& dst)
{
    dst.reshape((src.width() + 1) / 2, (src.height() + 1) / 2);
    halveForDisplay(src, dst, 0, 0, src.width(), src.height());
}

void halveForDisplay(const Image& src, Image& dst, int x0, int y0, int x1, int y1)
{
    const int w = src.width(), h = src.height(), bpp = src.bytesPerPixel();
    // The changed source rectangle is clipped to the source, and its ends become output indices:
    // the start halved down, the end halved up and clipped to dst. For example, x0 = 3 and x1 = 6
    // give output columns 1 and 2, the blocks 2–3 and 4–5 that hold the changed pixels.
    const int dx0 = std::max(0, x0) / 2, dy0 = std::max(0, y0) / 2;
    const int dx1 = std::min(dst.width(), (std::min(x1, w) + 1) / 2);
    const int dy1 = std::min(dst.height(), (std::min(y1, h) + 1) / 2);
    for (int y = dy0; y < dy1; ++y) {
        // At an odd last row or column the block is the one or two pixels that exist.
        const std::uint8_t* top = src.row(2 * y);
        // On an odd last row, bottom points back at row h − 1 only to stay in bounds; rows = 1
        // keeps it out of the sum.
        const std::uint8_t* bottom = src.row(std::min(2 * y + 1, h - 1));
        const int rows = 2 * y + 1 < h ? 2 : 1;
        std::uint8_t* out = dst.row(y) + 3 * std::size_t(dx0);
        for (int x = dx0; x < dx1; ++x, out += 3) {
            const int left = 2 * x * bpp;
            const int right = std::min(2 * x + 1, w - 1) * bpp;
            // n is the number of source pixels in the block: 4 inside the picture, 2 on an odd
            // last row or column, and 1 in an odd corner.
            const int n = rows * (2 * x + 1 < w ? 2 : 1);
            for (int c = 0; c < 3; ++c) {
                // A source that is not 3 bytes per pixel is read at byte 0 for all three outputs,
                // so a grey pixel becomes three equal bytes.
                const int k = bpp == 3 ? c : 0;
                int sum = top[left + k];
                if (right != left) sum += top[right + k];
                if (rows == 2) sum += bottom[left + k] + (right != left ? bottom[right + k] : 0);
                // Rounded mean: a sum of 5 over n = 2 gives (5 + 1) / 2 = 3.
                out[c] = std::uint8_t((sum + n / 2) / n);
            }
        }
    }
}

}  // namespace veltran
