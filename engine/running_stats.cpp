// Running per-byte minimum, maximum and mean over a series of pictures.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/parallel.h"
#include "engine/pixgraph.h"
#include "engine/row_clones.h"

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

// The new mean (m·n + n div 2 + s) div (n + 1) of an old mean m and a new byte s, written as
// m + (y div (n + 1)) − a with y = s − m + n div 2 + a·(n + 1) ≥ 0, a = ceil(255 / (n + 1)).
// y div (n + 1) is (y · M) >> 32 with M = ceil(2^32 / (n + 1)): y·M / 2^32 exceeds
// y / (n + 1) by less than y / 2^32, which leaves the quotient exact while y·(n + 1) < 2^32.
// Here y < 2^16, so that holds for series of up to 43000 pictures; longer ones divide.
struct MeanStep {
    bool exact = false;
    std::uint32_t offset = 0;      // n div 2 + a·(n + 1)
    std::uint32_t a = 0;
    std::uint64_t multiplier = 0;  // M
};

MeanStep meanstep(int n)
{
    MeanStep step;
    const std::uint64_t d = std::uint64_t(n) + 1;
    if (d > 43000) return step;
    step.a = std::uint32_t((255 + d - 1) / d);
    step.offset = std::uint32_t(std::uint64_t(n) / 2 + step.a * d);
    step.multiplier = ((std::uint64_t(1) << 32) + d - 1) / d;
    step.exact = step.offset + 255 < 65536;
    return step;
}

VELTRAN_ROW_CLONES void runningrow(const std::uint8_t* __restrict s, std::uint8_t* __restrict lo,
                                   std::uint8_t* __restrict hi, std::uint8_t* __restrict me, std::size_t bytes,
                                   const MeanStep& step)
{
    const std::uint32_t offset = step.offset, a = step.a;
    const std::uint64_t mul = step.multiplier;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint32_t m = me[i], v = s[i];
        const std::uint32_t y = v + offset - m;
        me[i] = std::uint8_t(m + std::uint32_t((y * mul) >> 32) - a);
        lo[i] = std::min(lo[i], s[i]);
        hi[i] = std::max(hi[i], s[i]);
    }
}

// The mean alone, by the same rule.
VELTRAN_ROW_CLONES void meanrow(const std::uint8_t* __restrict s, std::uint8_t* __restrict me, std::size_t bytes,
                                const MeanStep& step)
{
    const std::uint32_t offset = step.offset, a = step.a;
    const std::uint64_t mul = step.multiplier;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint32_t m = me[i], v = s[i];
        me[i] = std::uint8_t(m + std::uint32_t(((v + offset - m) * mul) >> 32) - a);
    }
}

VELTRAN_ROW_CLONES void minrow(const std::uint8_t* __restrict s, std::uint8_t* __restrict lo, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) lo[i] = std::min(lo[i], s[i]);
}

VELTRAN_ROW_CLONES void maxrow(const std::uint8_t* __restrict s, std::uint8_t* __restrict hi, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) hi[i] = std::max(hi[i], s[i]);
}

// The mean with a division per byte, for very long series.
void meanrowdivide(const std::uint8_t* s, std::uint8_t* me, std::size_t bytes, int n)
{
    const std::uint64_t count = std::uint64_t(n);
    for (std::size_t i = 0; i < bytes; ++i) me[i] = std::uint8_t((me[i] * count + count / 2 + s[i]) / (count + 1));
}

}  // namespace

void runningstats(const Image& src, Image* darkest, Image* brightest, int n, Image* mean, int threads)
{
    if (n < 0) throw std::invalid_argument("minmaxmean: negative picture count");
    Image* const all[] = {darkest, brightest, mean};
    if (n == 0) {
        for (Image* img : all)
            if (img) *img = src;
        return;
    }
    for (const Image* img : all)
        if (img) requireSeriesShape(src, *img);

    const std::size_t bytes = src.rowBytes();
    const MeanStep step = meanstep(n);
    // Every byte on its own: bands of rows are independent.
    forbands(0, src.height(), BandSettings{threads}, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* s = src.row(y);
            // All three in one pass over the row where they can be; else one at a time.
            if (darkest && brightest && mean && step.exact) {
                runningrow(s, darkest->row(y), brightest->row(y), mean->row(y), bytes, step);
                continue;
            }
            if (darkest) minrow(s, darkest->row(y), bytes);
            if (brightest) maxrow(s, brightest->row(y), bytes);
            if (mean && step.exact) meanrow(s, mean->row(y), bytes, step);
            if (mean && !step.exact) meanrowdivide(s, mean->row(y), bytes, n);
        }
    });
}

void minmaxmean(const Image& src, Image& darkest, Image& brightest, int n, Image& mean, int threads)
{
    runningstats(src, &darkest, &brightest, n, &mean, threads);
}

}  // namespace veltran
