// Alignment of one frame to its neighbour: the mismatch measure on a sparse grid of grey
// samples, the search that adjusts shift, scale and angle by shrinking trial steps, and the
// transform of the frame with the result.
#include "engine/align.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/align_transform.h"
#include "engine/parallel.h"
#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"

namespace veltran {

namespace {

// Sample points of the grid (600 per quality step, one step, plus 2000).
constexpr int kSamples = 600 * 1 + 2000;

// Frames of this many pixels or more are searched at half size even inside a stacking run.
constexpr long long kHalveFromPixels = 3840LL * 2160LL;

void requireSameGrey(const Image& a, const Image& b)
{
    if (!a.isGrey() || !b.isGrey() || a.width() != b.width() || a.height() != b.height())
        throw std::invalid_argument("alignment: grey pictures of the same size expected");
}

// A whole number of search pixels after a trial step of a fractional size.
std::int32_t wholeSteps(long double v) { return std::int32_t(std::nearbyint(v)); }

// A grey picture the search reads.
struct GreyPicture {
    const Image& grey;
    int width() const { return grey.width(); }
    int height() const { return grey.height(); }
    std::uint8_t at(int x, int y) const { return grey.grey(x, y); }
};

// The grey picture of a 24-bit frame at full or half size, as greybmp (and halfsize) would
// make it, worked out only at the points the search reads: a search reads a few hundred
// thousand points, far fewer than a camera frame has pixels.
struct FrameGrey {
    const Image& frame;
    int f;  // 1: full size, 2: half size

    static int greyOf(const std::uint8_t* p) { return (47 * p[0] + 128 * p[1] + 80 * p[2] + 127) >> 8; }
    int width() const { return f == 1 ? frame.width() : (frame.width() + 1) / 2; }
    int height() const { return f == 1 ? frame.height() : (frame.height() + 1) / 2; }
    std::uint8_t at(int x, int y) const
    {
        if (f == 1) return std::uint8_t(greyOf(frame.row(y) + 3 * std::size_t(x)));
        // Halving leaves its last row and column black.
        if (x + 1 >= width() || y + 1 >= height()) return 0;
        const std::uint8_t* a = frame.row(2 * y) + 6 * std::size_t(x);
        const std::uint8_t* b = frame.row(2 * y + 1) + 6 * std::size_t(x);
        return std::uint8_t((greyOf(a) + greyOf(a + 3) + greyOf(b) + greyOf(b + 3) + 2) >> 2);
    }
};

template <class Grey>
std::uint32_t mismatch(const Grey& greyRef, const Grey& greyImg, std::int32_t dx, std::int32_t dy, double s, double a,
                       bool rotation)
{
    const int w = greyRef.width(), h = greyRef.height();
    if (w == 0 || h == 0) return 0;
    // The grid's shape follows the picture's; its counts and steps are 16-bit quantities.
    const auto cols = std::uint16_t(std::nearbyint(std::sqrt(double(kSamples * w) / h)));
    if (cols == 0) return 0;
    const auto rows = std::uint16_t(std::nearbyint(double(kSamples) / cols));
    if (rows == 0) return 0;
    const auto stepX = std::uint16_t(std::nearbyint(double(w) / cols));
    const auto stepY = std::uint16_t(std::nearbyint(double(h) / rows));

    const double cx = w / 2.0, cy = h / 2.0;
    const double k = 1.0 - s;
    double c = 1.0, n = 0.0;
    if (rotation) {
        const double rad = a * std::numbers::pi / 180.0;
        c = std::cos(rad);
        n = std::sin(rad);
    }

    std::uint32_t sum = 0;
    for (int i = 4; i <= rows - 5; ++i) {
        const int y = stepY * i;
        // Only points more than 10 % of the height from the top and bottom edges.
        if (!(10 * y > h && 10 * y < 9 * h)) continue;
        const double v0 = double(y + dy) - cy;
        const int offset = (stepX * (i % 2)) / 2;  // odd rows sit half a step to the right
        for (int j = 4; j <= cols - 5; ++j) {
            const int x = stepX * j + offset;
            if (!(10 * x > w && 10 * x < 9 * w)) continue;
            double X, Y;
            if (rotation) {
                const double u = (double(x + dx) - cx) * k;
                const double v = v0 * k;
                X = c * u - n * v + cx;
                Y = n * u + c * v + cy;
            } else {
                X = (double(x + dx) - cx) * k + cx;
                Y = v0 * k + cy;
            }
            const double rx = detail::roundEven(X), ry = detail::roundEven(Y);
            // The search keeps shifts small against the 10 % margin; a point that still lands
            // outside the other picture has nothing to compare with and is skipped, so a far
            // trial cannot read outside the picture or count its edge as a match.
            if (!(rx >= 0.0 && rx < double(w) && ry >= 0.0 && ry < double(h))) continue;
            sum += absdiff(greyRef.at(x, y), greyImg.at(int(rx), int(ry)));
        }
    }
    return sum;
}

template <class Grey>
AlignSteps search(AlignState& state, const Grey& greyRef, const Grey& greyImg)
{
    const int w = greyRef.width(), h = greyRef.height();
    AlignSteps steps;
    if (w == 0 || h == 0) return steps;
    const bool rotation = state.options.rotation;
    auto error = [&](std::int32_t dx, std::int32_t dy, double s, double a) {
        return mismatch(greyRef, greyImg, dx, dy, s, a, rotation);
    };

    const long double wide = 0.9L * w, high = 0.9L * h;
    const long double diag = std::nearbyint(std::sqrt(wide * wide + high * high));
    // The scale step moves the grid's corners by 3.5 pixels at first and stops shrinking near
    // 1.26; the shift steps stop just above one pixel, so every trial still moves.
    long double ss = 7.0L / diag, sy = 3.0L, sx = 3.0L, sa = 0.55L;
    int quiet = 0, round = 1;
    while (round < 9 && quiet < 3) {
        if (state.options.resize) {
            const std::uint32_t e0 = error(state.dx, state.dy, state.s, state.a);
            const double lower = double(state.s - ss), upper = double(state.s + ss);
            const std::uint32_t em = error(state.dx, state.dy, lower, state.a);
            const std::uint32_t ep = error(state.dx, state.dy, upper, state.a);
            if (em < e0 || ep < e0) {
                state.s = em < ep ? lower : upper;  // a tie moves up
                quiet = 0;
            } else if (diag * ss > 3.33L) {
                ss = 0.6L * ss;
            }
        }
        {
            const std::uint32_t e0 = error(state.dx, state.dy, state.s, state.a);
            const std::int32_t lower = wholeSteps(state.dy - sy), upper = wholeSteps(state.dy + sy);
            const std::uint32_t em = error(state.dx, lower, state.s, state.a);
            const std::uint32_t ep = error(state.dx, upper, state.s, state.a);
            if (em < e0 || ep < e0) {
                state.dy = em < ep ? lower : upper;
                quiet = 0;
            } else if (sy > 1.2L) {
                sy = 0.6L * sy;
            }
        }
        {
            const std::uint32_t e0 = error(state.dx, state.dy, state.s, state.a);
            const std::int32_t lower = wholeSteps(state.dx - sx), upper = wholeSteps(state.dx + sx);
            const std::uint32_t em = error(lower, state.dy, state.s, state.a);
            const std::uint32_t ep = error(upper, state.dy, state.s, state.a);
            if (em < e0 || ep < e0) {
                state.dx = em < ep ? lower : upper;
                quiet = 0;
            } else if (sx > 1.2L) {
                sx = 0.6L * sx;
            }
        }
        if (rotation) {
            const std::uint32_t e0 = error(state.dx, state.dy, state.s, state.a);
            const std::uint32_t em = error(state.dx, state.dy, state.s, double(state.a - sa));
            const std::uint32_t ep = error(state.dx, state.dy, state.s, double(state.a + sa));
            if (em < e0 || ep < e0) {
                // The angle moves by two thirds of the trial step, between the trial and here.
                state.a = double(em < ep ? state.a - 0.67L * sa : state.a + 0.67L * sa);
                quiet = 0;
            } else {
                sa = 0.6L * sa;
            }
        }
        ++round;
        ++quiet;
    }
    steps.rounds = round - 1;
    steps.ss = ss;
    steps.sy = sy;
    steps.sx = sx;
    steps.sa = sa;
    return steps;
}

}  // namespace

void resetalign(AlignState& state, const Workspace& ws)
{
    state.options.resize = ws.resize_during_alignment;
    state.options.rotation = ws.correct_rotation;
    state.options.threads = threadcount(ws);
    state.options.method = ws.align_method;
    state.dx = state.dy = 0;
    state.last = {};
    state.unaligned = false;
    state.unaligned_reason.clear();
    state.s = state.a = 0.0;
}

std::uint32_t matcherror(const Image& greyRef, const Image& greyImg, std::int32_t dx, std::int32_t dy, double s,
                         double a, bool rotation)
{
    requireSameGrey(greyRef, greyImg);
    return mismatch(GreyPicture{greyRef}, GreyPicture{greyImg}, dx, dy, s, a, rotation);
}

AlignSteps alignsearch(AlignState& state, const Image& greyRef, const Image& greyImg)
{
    requireSameGrey(greyRef, greyImg);
    return search(state, GreyPicture{greyRef}, GreyPicture{greyImg});
}

Image& alignimage(AlignState& state, const Image& reference, Image& image, bool halve)
{
    if (reference.isGrey() || image.isGrey() || reference.width() != image.width() ||
        reference.height() != image.height())
        throw std::invalid_argument("alignimage: 24-bit pictures of the same size expected");
    if (state.options.method == AlignMethod::Precise) return alignprecise(state, reference, image);
    const int f = halve || (long long)reference.width() * reference.height() >= kHalveFromPixels ? 2 : 1;
    const std::int32_t dx0 = state.dx, dy0 = state.dy;
    const double a0 = state.a;
    // The search compares the grey pictures of both frames, halved when f = 2.
    search(state, FrameGrey{reference, f}, FrameGrey{image, f});

    // zoombmp and rotatebmp, computed the faster way for whole frames.
    const int threads = state.options.threads;
    if (state.options.resize) zoomframe(image, 1.0 + state.s, 1.0 + state.s, state.spare, threads);
    if (state.options.rotation)
        rotateframe(image, image.width() / 2, image.height() / 2, state.a, state.spare, threads);
    shiftbmp(image, f * state.dx, f * state.dy);

    // A steady drift goes on: the next frame's search starts half a step further along the
    // shift, from half the scale change, and 30 % further along the rotation.
    state.dx = wholeSteps(state.dx + 0.5L * (state.dx - dx0));
    state.dy = wholeSteps(state.dy + 0.5L * (state.dy - dy0));
    state.s = 0.5 * state.s;
    state.a = double(state.a + 0.3L * (state.a - a0));
    return image;
}

}  // namespace veltran
