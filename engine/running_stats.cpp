// Running per-byte minimum, maximum and mean over a series of pictures.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/pixgraph.h"

namespace veltran {

namespace {

void requireSeriesShape(const Image& src, const Image& running)
{
    if (src.width() == running.width() && src.height() == running.height() &&
        src.format() == running.format())
        return;
    throw UserError("The pictures of a series must all have the same size: this one has " +
                    std::to_string(src.width()) + " × " + std::to_string(src.height()) +
                    " pixels, the ones before had " + std::to_string(running.width()) + " × " +
                    std::to_string(running.height()) + ".");
}

}  // namespace

void minmaxmean(const Image& src, Image& darkest, Image& brightest, int n, Image& mean)
{
    if (n < 0) throw std::invalid_argument("minmaxmean: negative picture count");
    if (n == 0) {
        darkest = src;
        brightest = src;
        mean = src;
        return;
    }
    requireSeriesShape(src, darkest);
    requireSeriesShape(src, brightest);
    requireSeriesShape(src, mean);

    // The new mean depends only on the old mean byte and the new byte, so one division per
    // pair replaces one per byte of the picture.
    const std::uint64_t count = std::uint64_t(n);
    std::vector<std::uint8_t> next(256 * 256);
    for (std::uint64_t m = 0; m < 256; ++m)
        for (std::uint64_t s = 0; s < 256; ++s)
            next[m * 256 + s] = std::uint8_t((m * count + count / 2 + s) / (count + 1));

    const std::size_t bytes = src.rowBytes();
    for (int y = 0; y < src.height(); ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint8_t* lo = darkest.row(y);
        std::uint8_t* hi = brightest.row(y);
        std::uint8_t* me = mean.row(y);
        for (std::size_t i = 0; i < bytes; ++i) {
            lo[i] = std::min(lo[i], s[i]);
            hi[i] = std::max(hi[i], s[i]);
        }
        for (std::size_t i = 0; i < bytes; ++i) me[i] = next[std::size_t(me[i]) * 256 + s[i]];
    }
}

}  // namespace veltran
