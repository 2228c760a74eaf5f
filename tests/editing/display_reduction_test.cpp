// Half-size reductions for display: block means, odd edges, and updating a changed part.
#include <gtest/gtest.h>

#include "editing/display_reduction.h"

using namespace veltran;

TEST(DisplayReduction, BlockMeansWithOddEdges)
{
    // 3 × 3: the blocks are 2×2, 1×2 (right column), 2×1 (bottom row) and 1×1 (corner).
    Image p(3, 3);
    // Each output pixel is the rounded mean of its block, per channel: the sum plus half the
    // count, divided by the count. A 3 × 3 picture therefore gives 2 × 2.
    const std::uint8_t v[3][3] = {{10, 20, 30}, {40, 51, 60}, {70, 80, 91}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) p.setPixel(x, y, {v[y][x], std::uint8_t(255 - v[y][x]), 7});
    Image half;
    halveForDisplay(p, half);
    ASSERT_EQ(half.width(), 2);
    ASSERT_EQ(half.height(), 2);
    EXPECT_EQ(half.pixel(0, 0).b, 30);  // (10 + 20 + 40 + 51 + 2) / 4
    EXPECT_EQ(half.pixel(1, 0).b, 45);  // (30 + 60 + 1) / 2
    EXPECT_EQ(half.pixel(0, 1).b, 75);  // (70 + 80 + 1) / 2
    EXPECT_EQ(half.pixel(1, 1).b, 91);
    EXPECT_EQ(half.pixel(0, 0).g, 225);  // (245 + 235 + 215 + 204 + 2) / 4
    EXPECT_EQ(half.pixel(1, 1).r, 7);

    // A grey picture still yields colour output, with three equal channels: (100 + 201 + 1) / 2 =
    // 151.
    Image grey(2, 1, PixelFormat::Grey8);
    grey.row(0)[0] = 100;
    grey.row(0)[1] = 201;
    halveForDisplay(grey, half);
    EXPECT_FALSE(half.isGrey());
    EXPECT_EQ(half.pixel(0, 0), (Image::Bgr{151, 151, 151}));
}

TEST(DisplayReduction, UpdatingAChangedPartMatchesAFreshReduction)
{
    Image p(9, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) p.setPixel(x, y, {std::uint8_t(x * 20), std::uint8_t(y * 30), std::uint8_t(x * y)});
    Image kept;
    halveForDisplay(p, kept);
    for (int y = 3; y < 6; ++y)
        for (int x = 5; x < 9; ++x) p.setPixel(x, y, {255, 0, 128});
    // The rectangle ends are exclusive, like the loops above. x = 5 shares a block with x = 4, so
    // only redoing every touched block whole can match the fresh reduction.
    halveForDisplay(p, kept, 5, 3, 9, 6);
    Image fresh;
    halveForDisplay(p, fresh);
    EXPECT_EQ(kept, fresh);
}
