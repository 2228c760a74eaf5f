// Pixel primitives that move content: rotation, zoom and whole-pixel shifts.
#include <gtest/gtest.h>

#include <random>

#include "engine/pixgraph.h"

using namespace veltran;
using Bgr = Image::Bgr;

namespace {

Image noise(int w, int h, unsigned seed)
{
    Image img(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (std::size_t i = 0; i < img.rowBytes(); ++i) img.row(y)[i] = std::uint8_t(rng());
    return img;
}

Bgr marker(int x, int y) { return {std::uint8_t(10 * x + 50 * y), std::uint8_t(x), std::uint8_t(y)}; }

}  // namespace

TEST(Rotatebmp, QuarterTurnAboutTheCentre)
{
    Image img(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) img.setPixel(x, y, marker(x, y));
    const Image before = img;
    rotatebmp(img, 2, 2, 90.0);
    // Source of (x, y) is (4 − y, x); row 0 and column 4 would need source 4, which has no
    // right or lower neighbour, and keep their pixels.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool moved = y >= 1 && x <= 3;
            EXPECT_EQ(img.pixel(x, y), moved ? marker(4 - y, x) : before.pixel(x, y)) << x << "," << y;
        }
}

TEST(Rotatebmp, SourceJustLeftOfTheEdgeIsClampedNotWrapped)
{
    // Turning by 3° about (0, 0) takes pixel (0, 10) from column −0.52, which truncates to 0:
    // the blend extrapolates to 1.52·0 − 0.52·255 and must give 0, not a wrapped byte.
    Image img(4, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 1; x < 4; ++x) img.setPixel(x, y, {255, 255, 255});
    img.setPixel(0, 10, {7, 7, 7});  // so the pixel shows it was written
    rotatebmp(img, 0, 0, 3.0);
    EXPECT_EQ(img.pixel(0, 10), (Bgr{0, 0, 0}));
}

TEST(Zoombmp, NearOneDoesNothingAndHalvesRoundToEven)
{
    const Image src = noise(9, 7, 1);
    for (auto [fy, fx] : {std::pair{1.0005, 0.9995}, {0.999, 1.001}}) {
        Image img = src;
        zoombmp(img, fy, fx);
        EXPECT_EQ(img, src) << fy << " " << fx;
    }

    // Twice as wide about x = 2: sources 1, 1.5, 2, 2.5. Rows keep their place; the last row
    // has no row below and keeps its pixels.
    Image img(4, 3, PixelFormat::Grey8);
    const std::uint8_t row[4] = {0, 9, 20, 30};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) img.row(y)[x] = row[x];
    zoombmp(img, 1.0, 2.0);
    const std::uint8_t zoomed[4] = {9, 14, 20, 25};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(img.grey(x, 0), zoomed[x]) << x;
        EXPECT_EQ(img.grey(x, 1), zoomed[x]) << x;
        EXPECT_EQ(img.grey(x, 2), row[x]) << x;
    }
}

TEST(Shiftbmp, ContentMovesAndUncoveredPixelsStay)
{
    const Image src = noise(8, 6, 2);
    struct { int dx, dy; } cases[] = {{3, 0}, {0, -1}, {-2, 2}, {1, -3}, {0, 0}, {9, 0}};
    for (auto c : cases) {
        Image img = src;
        shiftbmp(img, c.dx, c.dy);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const int sx = x + c.dx, sy = y + c.dy;
                const bool inside = sx >= 0 && sx < 8 && sy >= 0 && sy < 6;
                ASSERT_EQ(img.pixel(x, y), src.pixel(inside ? sx : x, inside ? sy : y))
                    << c.dx << "," << c.dy << " at " << x << "," << y;
            }
    }
}
