// The enhancement chain on small pictures: the worked values of its point operations, the
// turns and flips, the resize rule, the histogram and the conversion errors.
#include <gtest/gtest.h>

#include "editing/enhance.h"
#include "engine/errors.h"
#include "engine/pixgraph.h"
#include "support/pictures.h"

using namespace veltran;
using veltran::testing::filled;

namespace {

// Blue follows x, green follows y and red follows x + y; the sizes used here stay small enough
// that no value wraps.
Image ramp(int w, int h)
{
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y)});
    return img;
}

// Every byte value once, in the blue channel of a 256 × 1 picture.
Image allValues()
{
    Image img(256, 1);
    for (int x = 0; x < 256; ++x) img.setPixel(x, 0, {std::uint8_t(x), 0, 0});
    return img;
}

// Clears the four steps that are on by default (gamma, shadow and the two contrast stretches), so
// a test runs only the step it sets.
EnhanceSettings nothingTicked()
{
    EnhanceSettings s;
    s.gamma = s.shadow = s.light_contrast = s.dark_contrast = false;
    return s;
}

}  // namespace

TEST(Enhance, GammaBrightnessOffsetAndGainAtTheirWorkedValues)
{
    Image img = allValues();
    // The returned text is the gamma field rewritten with the chosen decimal sign.
    EXPECT_EQ(setgamma(img, "1,1", false), "1.1");
    EXPECT_EQ(setgamma(img, "1.1", true), "1,1");
    EXPECT_GT(img.pixel(128, 0).b, 128);  // above 1 brightens the mid-tones
    Image same = allValues();
    setgamma(same, "1", false);
    setgamma(same, "10", false);  // outside 0.1 < g < 10: unchanged
    setgamma(same, "0.1", false);
    EXPECT_EQ(same, allValues());
    EXPECT_THROW(setgamma(same, "bright", false), UserError);

    Image shadows = allValues();
    // Only the shadows change; from 158 upward every value passes through as it is.
    setbrightness(shadows, shadows, 2, -5);
    EXPECT_EQ(shadows.pixel(0, 0).b, 0);    // x = −5
    EXPECT_EQ(shadows.pixel(79, 0).b, 76);  // 76.5, halves to even
    for (int v : {158, 159, 200, 255}) EXPECT_EQ(shadows.pixel(v, 0).b, v);

    Image unchanged = ramp(20, 10);
    setbrightness(unchanged, unchanged, 1, 0);
    // Offset 0 and a gain of 100 percent leave every pixel as it was.
    offsetcolor(unchanged, 2, 0);
    satsetcolor(unchanged, 1, 100);
    EXPECT_EQ(unchanged, ramp(20, 10));

    Image gain = filled(2, 1, {128, 0, 255});
    // Gains are percentages per channel and clip: blue 128 at 200 % would be 256 and becomes 255,
    // while red 255 at 50 % is 127.5 and becomes 127. Offsets clip too: 250 + 10 stops at 255, and
    // 3 − 5 stops at 0.
    satsetcolor(gain, 0, 200);
    satsetcolor(gain, 2, 50);
    EXPECT_EQ(gain.pixel(0, 0), (Image::Bgr{255, 0, 127}));
    Image offset = filled(1, 1, {250, 3, 0});
    offsetcolor(offset, 0, 10);
    offsetcolor(offset, 1, -5);
    EXPECT_EQ(offset.pixel(0, 0), (Image::Bgr{255, 0, 0}));
}

TEST(Enhance, TurnsFlipsAndTheRotationAngleRules)
{
    const Image src = ramp(5, 3);
    Image ccw = src;
    // false turns counter-clockwise and true clockwise, so one turn of each restores the picture.
    quarterturn(ccw, false);
    ASSERT_EQ(ccw.width(), 3);
    ASSERT_EQ(ccw.height(), 5);
    EXPECT_EQ(ccw.pixel(1, 5 - 1 - 4), src.pixel(4, 1));  // new (y, W − 1 − x) = old (x, y)
    quarterturn(ccw, true);
    EXPECT_EQ(ccw, src);
    Image half = src;
    halfturn(half);
    // A half turn sends (0, 0) to the far corner (4, 2).
    EXPECT_EQ(half.pixel(4, 2), src.pixel(0, 0));

    Image rows = ramp(4, 3);
    // true swaps rows, so row 0 takes row 2 and the middle row stays put; false mirrors the
    // columns.
    flipbmp(rows, true);
    EXPECT_EQ(rows.pixel(1, 0), ramp(4, 3).pixel(1, 2));
    EXPECT_EQ(rows.pixel(1, 1), ramp(4, 3).pixel(1, 1));
    Image cols = ramp(4, 3);
    flipbmp(cols, false);
    EXPECT_EQ(cols.pixel(0, 1), ramp(4, 3).pixel(3, 1));

    // Through the chain: −90 turns clockwise, 180.005 is a half turn (0.005 left over is
    // ignored), 230 goes to the bilinear rotation.
    EnhanceSettings s = nothingTicked();
    s.rotate = true;
    s.angle = "-90";
    Image cw = src;
    quarterturn(cw, true);
    EXPECT_EQ(enhancechain(src, s, false, 100).picture, cw);
    s.angle = "180.005";
    EXPECT_EQ(enhancechain(src, s, false, 100).picture, half);
    s.angle = "230";
    const Image big = ramp(40, 30);
    Image turned = big;
    // rotatebmp turns the picture about (20, 15), the centre of the 40 × 30 picture.
    rotatebmp(turned, 20, 15, 230);
    EXPECT_EQ(enhancechain(big, s, false, 100).picture, turned);
}

TEST(Enhance, ResizeRuleAndTheResultZoom)
{
    ResizeTarget percent;
    // The default target halves both sides: 1000 × 800 gives 500 × 400 at zoom 50.
    const ResizeOutcome r = resizesize(1000, 800, percent);
    EXPECT_EQ(r.width, 500);
    EXPECT_EQ(r.height, 400);
    EXPECT_DOUBLE_EQ(r.zoom, 50);
    ResizeTarget width{ResizeTarget::Mode::Width, "300"};
    // Width mode keeps the ratio: 800 × 300 / 1000 = 240.
    const ResizeOutcome w = resizesize(1000, 800, width);
    EXPECT_EQ(w.width, 300);
    EXPECT_EQ(w.height, 240);

    EnhanceSettings s = nothingTicked();
    s.resize = true;
    // When resize runs, its zoom replaces the 37 passed in; otherwise 37 comes back unchanged. A
    // size of 0 throws UserError.
    const EnhanceOutcome out = enhancechain(ramp(40, 30), s, false, 37);
    EXPECT_EQ(out.picture.width(), 20);
    EXPECT_EQ(out.picture.height(), 15);
    EXPECT_DOUBLE_EQ(out.result_zoom, 50);
    s.resize = false;
    EXPECT_DOUBLE_EQ(enhancechain(ramp(40, 30), s, false, 37).result_zoom, 37);
    s.resize = true;
    s.resize_target.size = "0";
    EXPECT_THROW(enhancechain(ramp(40, 30), s, false, 37), UserError);
}

TEST(Enhance, DefaultChainMatchesItsStepsAndBadTextEndsIt)
{
    const Image src = ramp(60, 40);
    // The default chain runs gamma 1,1, the shadow curve and the two stretches, in that order.
    Image expected = src;
    setgamma(expected, "1,1", false);
    setbrightness(expected, expected, 2, -5);
    tonestretch(expected, expected, 15, 1);
    tonestretch(expected, expected, 20, 0);
    const EnhanceOutcome out = enhancechain(src, EnhanceSettings{}, false, 100);
    EXPECT_EQ(out.picture, expected);
    EXPECT_EQ(out.gamma_text, "1.1");

    EnhanceSettings s = nothingTicked();
    s.negative = true;
    // Negative takes each channel from 255, so 0, 10 and 255 become 255, 245 and 0.
    Image neg = enhancechain(filled(2, 2, {0, 10, 255}), s, false, 100).picture;
    EXPECT_EQ(neg.pixel(1, 1), (Image::Bgr{255, 245, 0}));

    s.bright = true;
    s.bright_value = "lots";
    EXPECT_THROW(enhancechain(src, s, false, 100), UserError);
    s.bright = false;  // an unticked step's box is never read
    EXPECT_NO_THROW(enhancechain(src, s, false, 100));
}

TEST(Enhance, HistogramOfAFlatPictureIsOnePeak)
{
    const Histogram h = histogram(filled(100, 100, {30, 90, 150}));
    // Every sample in bin 11 (blue), 31 (green), 51 (red): scaled to 128, then smoothed.
    EXPECT_EQ(h.bins[0][10], 42);   // (0 + 0 + 128) div 3
    EXPECT_EQ(h.bins[0][11], 56);   // (42 + 128 + 0) div 3
    // (56 + 0 + 0) div 3 = 18: the smoothing pass reads bin 11 already smoothed, not its raw 128.
    EXPECT_EQ(h.bins[0][12], 18);
    EXPECT_EQ(h.bins[1][31], 56);
    EXPECT_EQ(h.bins[2][51], 56);
    EXPECT_EQ(h.bins[3][11], 56 * 11 / 100);
    // drawhistogram draws the bins into a 170 × 128 picture whose top-right corner shows the grey
    // 240 background.
    const Image pic = drawhistogram(h);
    EXPECT_EQ(pic.width(), 170);
    EXPECT_EQ(pic.height(), 128);
    EXPECT_EQ(pic.pixel(169, 0), (Image::Bgr{240, 240, 240}));
    EXPECT_EQ(pic.pixel(0, 127), (Image::Bgr{0, 0, 0}));  // the luminance line drawn last at 0
}
