// Selection rectangle (ratios, edge limits, captions, copied area) and the brush outline.
#include <gtest/gtest.h>

#include "editing/outline.h"
#include "editing/selection.h"

using namespace veltran;

namespace {
ImageWindowState dragged(int x0, int y0, int x, int y, int ratio, int width = 1000, int height = 1000)
{
    ImageWindowState s;
    selection::start(s, x0, y0, width, height);
    selection::drag(s, x, y, ratio, width, height);
    return s;
}
}  // namespace

TEST(Selection, RatiosFollowTheHeight)
{
    struct { int x0, y0, x, y, ratio, x1, y1; } cases[] = {
        {100, 100, 300, 190, 16, 260, 190},  // h 90: 100 + (90 div 9) × 16
        {100, 100, 300, 105, 16, 100, 105},  // h 5: 5 div 9 = 0, zero width
        {100, 100, 300, 190, 0, 300, 190},   // manual
        {100, 100, 300, 190, 4, 220, 190},   // 4:3: (90 div 3) × 4
        {100, 100, 300, 191, 3, 235, 191},   // 3:2: (91 div 2) × 3
        {100, 100, 300, 190, 1, 190, 190},   // 1:1
        {100, 100, 300, 190, 7, 190, 190},   // any other value: 1:1
        {500, 500, 0, 410, 16, 340, 410},    // upwards: h −90, div truncates toward zero
        {500, 500, 0, 495, 16, 500, 495},    // h −5 → 0 units
    };
    for (auto c : cases) {
        const ImageWindowState s = dragged(c.x0, c.y0, c.x, c.y, c.ratio);
        EXPECT_EQ(s.sel_x1, c.x1) << c.ratio << " to y " << c.y;
        EXPECT_EQ(s.sel_y1, c.y1) << c.ratio << " to y " << c.y;
    }
    const ImageWindowState thin = dragged(100, 100, 300, 105, 16);
    EXPECT_TRUE(selection::drawn(thin));
    EXPECT_FALSE(selection::usable(thin));
    EXPECT_TRUE(selection::usable(dragged(100, 100, 300, 190, 16)));
}

TEST(Selection, CornersStayInsideThePicture)
{
    struct { int x0, y0, x, y, ratio, x1, y1; } cases[] = {
        // Upwards near the left edge with 16:9: h −90 would put x1 at 20 − 160; whole units
        // are kept back to 20 div 16 = 1, and the height follows: 9 rows up.
        {20, 95, 0, 5, 16, 4, 86},
        // Downwards near the right edge with 1:1: at most 100 − 90 = 10 across.
        {90, 10, 0, 80, 1, 100, 20},
        // 3:2 to the right edge: (100 − 40) div 3 = 20 units at most.
        {40, 0, 0, 90, 3, 100, 40},
        // Manual drag beyond every edge ends on the far edge (width, height) or 0.
        {50, 50, 150, 130, 0, 100, 100},
        {50, 50, -20, -5, 0, 0, 0},
        // A start outside is pulled in too.
        {-7, 130, 60, 60, 0, 60, 60},
    };
    for (auto c : cases) {
        const ImageWindowState s = dragged(c.x0, c.y0, c.x, c.y, c.ratio, 100, 100);
        EXPECT_EQ(s.sel_x1, c.x1) << c.x0 << "," << c.y0 << " to " << c.x << "," << c.y;
        EXPECT_EQ(s.sel_y1, c.y1) << c.x0 << "," << c.y0 << " to " << c.x << "," << c.y;
        EXPECT_GE(s.sel_x0, 0);
        EXPECT_LE(s.sel_x0, 100);
        EXPECT_GE(s.sel_y0, 0);
        EXPECT_LE(s.sel_y0, 100);
    }
}

TEST(Selection, CaptionsAreaAndCopy)
{
    ImageWindowState s;
    selection::start(s, 50, 40, 60, 50);
    EXPECT_EQ(selection::startCaption(s), "Xo/Yo: 50/40");
    selection::drag(s, 10, 20, 0, 60, 50);
    EXPECT_EQ(selection::dragCaption(s), "X/Y: 50/40 W/H: -40/-20");

    // Dragged from (50, 40) to (10, 20): columns 10 … 49 and rows 20 … 39.
    const selection::Area a = selection::area(s);
    EXPECT_EQ(a.x0, 10);
    EXPECT_EQ(a.y0, 20);
    EXPECT_EQ(a.width(), 40);
    EXPECT_EQ(a.height(), 20);
    Image picture(60, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) picture.setPixel(x, y, {std::uint8_t(x), std::uint8_t(y), 7});
    const Image copy = selection::copyArea(picture, a);
    ASSERT_EQ(copy.width(), 40);
    ASSERT_EQ(copy.height(), 20);
    EXPECT_EQ(copy.pixel(0, 0), (Image::Bgr{10, 20, 7}));
    EXPECT_EQ(copy.pixel(39, 19), (Image::Bgr{49, 39, 7}));

    selection::clear(s);
    EXPECT_FALSE(selection::drawn(s));
    EXPECT_EQ(s.sel_x0 + s.sel_y0 + s.sel_x1 + s.sel_y1, 0);
}

TEST(Outline, NotDrawnInTheBorderZone)
{
    const outline::Context c{1, false, 100, 80};
    struct { int x, y, r; bool shown; } cases[] = {
        {50, 40, 8, true}, {10, 40, 8, true},  {9, 40, 8, false},  {90, 40, 8, true},
        {91, 40, 8, false}, {50, 10, 8, true}, {50, 9, 8, false},  {50, 71, 8, false},
    };
    for (auto k : cases) {
        ImageWindowState s;
        const outline::Shown shown = outline::draw(s, k.x, k.y, k.r, c);
        EXPECT_EQ(!shown.empty(), k.shown) << k.x << "," << k.y;
        EXPECT_EQ(s.outline_shown, k.shown) << k.x << "," << k.y;
    }
    ImageWindowState s;
    const outline::Shown shown = outline::draw(s, 50, 40, 8, c);
    ASSERT_EQ(shown.picture.size(), 1u);
    EXPECT_EQ(shown.picture[0], (outline::Figure{outline::Figure::Kind::Ellipse, 41, 31, 59, 49}));
    EXPECT_FALSE(shown.result);
    EXPECT_EQ(s.outline_radius, 8);
    // Moving into the border zone erases the shown outline and draws none.
    EXPECT_TRUE(outline::draw(s, 3, 40, 8, c).empty());
    EXPECT_FALSE(s.outline_shown);
    EXPECT_EQ(s.outline_radius, 0);
    EXPECT_FALSE(outline::erase(s));
}

TEST(Outline, CloneFiguresAndGuideLine)
{
    ImageWindowState s;
    s.clone_dx = 5;
    s.clone_dy = -3;
    const outline::Shown toResult = outline::draw(s, 50, 40, 4, {2, false, 100, 80});
    ASSERT_TRUE(toResult.result);
    EXPECT_EQ(*toResult.result, (outline::Figure{outline::Figure::Kind::Ellipse, 50, 32, 60, 42}));

    // Clone within image: the source ring (shifted back by the clone shift) and the guide line
    // while the source is not yet set.
    ImageWindowState w;
    w.within_dx = 20;
    w.guide_x = 10;
    w.guide_y = 12;
    const outline::Shown within = outline::draw(w, 50, 40, 4, {3, false, 100, 80});
    ASSERT_EQ(within.picture.size(), 3u);
    EXPECT_EQ(within.picture[1], (outline::Figure{outline::Figure::Kind::Ellipse, 25, 35, 35, 45}));
    EXPECT_EQ(within.picture[2], (outline::Figure{outline::Figure::Kind::Line, 10, 12, 50, 40}));
    EXPECT_TRUE(w.guide_line_shown);
    EXPECT_TRUE(outline::erase(w));
    EXPECT_FALSE(w.guide_line_shown);
    // A source ring that would reach the border is left out.
    w.within_dx = 44;
    EXPECT_EQ(outline::draw(w, 50, 40, 4, {3, false, 100, 80}).picture.size(), 2u);
}
