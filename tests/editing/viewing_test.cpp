// The image window's viewing rules: zoom steps, fits, coordinate rounding, read-out, stepping.
#include <gtest/gtest.h>

#include "editing/viewing.h"

using namespace veltran;
using namespace veltran::viewing;

TEST(ZoomSteps, TableAtTheBoundaries)
{
    struct { double zoom, out, in; } cases[] = {
        {2, 0, 5},    {5, 0, 5},     {7, -5, 5},     {29, -5, 5},  {30, -5, 10},
        {31, -10, 10}, {95, -10, 10}, {100, -10, 25}, {101, -25, 25}, {125, -25, 25},
    };
    for (auto c : cases) {
        EXPECT_EQ(zoomOutStep(c.zoom), c.out) << c.zoom;
        EXPECT_EQ(zoomInStep(c.zoom), c.in) << c.zoom;
    }
    // The effect the user sees: "[ - ]" at 7 goes to 2, "[+]" at 95 to 105 and at 100 to 125.
    EXPECT_EQ(7 + zoomOutStep(7), 2);
    EXPECT_EQ(95 + zoomInStep(95), 105);
    EXPECT_EQ(100 + zoomInStep(100), 125);
    EXPECT_TRUE(zoomFits(125, {2048, 1536}));
    EXPECT_FALSE(zoomFits(30000, {65535, 10}));
}

TEST(Fit, ToggleAndLoadRules)
{
    struct {
        Size window, picture;
        double fit, load;
    } cases[] = {
        // Width decides: (828 − 28) × 100 / 2000 = 40; height 600 × 0.4 = 240 fits into 630.
        {{828, 700}, {2000, 600}, 40, 40},
        // Height decides: 4000 × 3000 into 1000 × 800: width gives 24, 720 ≤ 730 keeps it.
        {{1028, 800}, {4000, 3000}, 24, 24},
        // Tall picture: width gives 100 × 800/1000 = 80 → 1600 > 730, so 730 × 100 / 2000 = 36.5 → 36 (even).
        {{828, 800}, {1000, 2000}, 36, 36},
        // Small picture: the toggle enlarges it, loading keeps 100 %.
        {{828, 800}, {200, 100}, 400, 100},
        // Tiny window: never below 1 %.
        {{20, 20}, {4000, 3000}, 1, 1},
        // No picture: nothing to fit.
        {{828, 800}, {0, 0}, 100, 100},
    };
    for (auto c : cases) {
        EXPECT_EQ(fitZoom(c.window, c.picture), c.fit) << c.picture.width << "x" << c.picture.height;
        EXPECT_EQ(loadZoom(c.window, c.picture), c.load) << c.picture.width << "x" << c.picture.height;
    }
}

TEST(Mapping, RoundingIsToEven)
{
    // 50 %: displayed 101 is picture 202; 200 %: displayed 5 is 2.5 → 2, 7 is 3.5 → 4.
    EXPECT_EQ(pictureCoordinate(101, 50), 202);
    EXPECT_EQ(pictureCoordinate(5, 200), 2);
    EXPECT_EQ(pictureCoordinate(7, 200), 4);
    EXPECT_EQ(pictureCoordinate(0, 37), 0);
    EXPECT_EQ(displayedSide(25, 10), 2);   // 2.5 → 2
    EXPECT_EQ(displayedSide(35, 10), 4);   // 3.5 → 4
    EXPECT_EQ(zoomText(37.5), "38%");
    EXPECT_EQ(zoomText(100), "100%");
    // A step of +25 on a 2048 wide picture moves the saved position by half the growth.
    EXPECT_EQ(stepScroll(25, 2048, 100), 356);
    EXPECT_EQ(stepScroll(-10, 1000, 10), -40);
    EXPECT_EQ(hundredPercentScroll(90, 40), 225);
}

TEST(Readout, ColumnZeroAndRowZeroReadBlack)
{
    Image p(3, 2);
    p.setPixel(0, 1, {10, 20, 30});
    p.setPixel(1, 0, {10, 20, 30});
    p.setPixel(2, 1, {1, 2, 3});
    EXPECT_EQ(readoutCaption(p, 2, 1), "V E L T R A N  Image window X/Y: 2/1 R/G/B: 3/2/1");
    EXPECT_EQ(readoutCaption(p, 0, 1), "V E L T R A N  Image window X/Y: 0/1 R/G/B: 0/0/0");
    EXPECT_EQ(readoutCaption(p, 1, 0), "V E L T R A N  Image window X/Y: 1/0 R/G/B: 0/0/0");
    EXPECT_EQ(readoutCaption(p, 3, 1), "V E L T R A N  Image window X/Y: 3/1 R/G/B: 0/0/0");
    EXPECT_EQ(readoutCaption(Image(), 5, 5), "V E L T R A N  Image window X/Y: 5/5 R/G/B: 0/0/0");
}

TEST(ListStepping, WrapsAtBothEnds)
{
    struct { int selected, count, delta, expected; } cases[] = {
        {2, 3, +1, 0}, {0, 3, -1, 2}, {1, 3, +1, 2}, {1, 3, -1, 0},
        {-1, 3, -1, 2}, {-1, 3, +1, 0}, {0, 1, +1, 0}, {0, 0, +1, -1},
    };
    for (auto c : cases)
        EXPECT_EQ(neighbourEntry(c.selected, c.count, c.delta), c.expected) << c.selected << " " << c.delta;
}
