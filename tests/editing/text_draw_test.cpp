// Text drawn into pixels: where a horizontal and a vertical line land, clipping at the
// picture's edges, and the default "arial" resolving to an installed face of the same metrics.
#include <gtest/gtest.h>

#include "editing/text_draw.h"
#include "support/pictures.h"

using namespace veltran;
using veltran::testing::filled;

namespace {
const Image::Bgr kWhite{255, 255, 255};

struct Box {
    int x0, y0, x1, y1;  // half open; x1 == 0 when nothing changed
};
Box inked(const Image& img)
{
    Box b{img.width(), img.height(), 0, 0};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!(img.pixel(x, y) == kWhite)) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}
}  // namespace

TEST(TextDraw, HorizontalAndVerticalLinesLandInTheirCells)
{
    TextFont font;
    const TextExtent e = textextent("VELTRAN ", font);
    EXPECT_EQ(textpixelsize(12), 16);
    ASSERT_GT(e.width, 40);
    ASSERT_GE(e.height, 16);

    Image across = filled(300, 200, kWhite);
    drawtext(across, 20, 30, "VELTRAN ", font, false);
    const Box h = inked(across);
    ASSERT_GT(h.x1, 0);
    EXPECT_GE(h.x0, 20);
    EXPECT_LE(h.x1, 20 + e.width);
    EXPECT_GE(h.y0, 30);
    EXPECT_LE(h.y1, 30 + e.height);
    EXPECT_GT(h.x1 - h.x0, h.y1 - h.y0);  // a line is wider than high
    EXPECT_EQ(across.pixel(h.x0 + 1, h.y0 + 1).r, across.pixel(h.x0 + 1, h.y0 + 1).b);  // black ink

    // Vertical from (100, 400): upwards from row 400, the glyphs right of column 100.
    Image upwards = filled(300, 500, kWhite);
    drawtext(upwards, 100, 400, "VELTRAN ", font, true);
    const Box v = inked(upwards);
    ASSERT_GT(v.x1, 0);
    EXPECT_GE(v.x0, 100);
    EXPECT_LE(v.x1, 100 + e.height);
    EXPECT_LE(v.y1, 401);
    EXPECT_GE(v.y0, 400 - e.width);
    EXPECT_GT(v.y1 - v.y0, v.x1 - v.x0);  // runs up, not across

    // The first letter stands at the bottom: the lowest inked rows belong to the "V".
    Image first = filled(300, 500, kWhite);
    drawtext(first, 100, 400, "V", font, true);
    EXPECT_EQ(inked(first).y1, v.y1);
}

TEST(TextDraw, TextOutsideThePictureIsLeftOutAndStylesChangeTheInk)
{
    TextFont font;
    font.size = 40;
    Image small = filled(30, 20, kWhite);
    drawtext(small, 20, 10, "Long text", font, false);
    drawtext(small, 5, 5, "Vertical", font, true);  // runs out at the top
    drawtext(small, -500, -500, "nowhere", font, false);
    EXPECT_EQ(small.width(), 30);

    Image plain = filled(200, 60, kWhite), bold = plain, red = plain;
    drawtext(plain, 2, 2, "Ab", {}, false);
    TextFont b;
    b.bold = true;
    drawtext(bold, 2, 2, "Ab", b, false);
    EXPECT_NE(plain, bold);
    TextFont r;
    r.colour = {0, 0, 255};
    drawtext(red, 2, 2, "Ab", r, false);
    bool reddish = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (red.pixel(x, y) == Image::Bgr{0, 0, 255}) reddish = true;
    EXPECT_TRUE(reddish);
}

TEST(TextDraw, ArialResolvesToAFaceOfTheSameWidths)
{
    TextFont arial, liberation;
    liberation.name = "Liberation Sans";
    Image a = filled(400, 40, kWhite), l = a;
    drawtext(a, 0, 0, "The quick brown fox", arial, false);
    drawtext(l, 0, 0, "The quick brown fox", liberation, false);
    EXPECT_EQ(textextent("The quick brown fox", arial).width, textextent("The quick brown fox", liberation).width);
    EXPECT_EQ(a, l);
}
