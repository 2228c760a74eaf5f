// Pixel primitives: grey, fill, halving, resampling, running statistics, tone curve,
// saturation, time code and the rounding helpers they share.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"
#include "support/pictures.h"

using namespace veltran;
using Bgr = Image::Bgr;

namespace {

using veltran::testing::filled;

// Every byte is the low 8 bits of an mt19937 draw; a fixed seed makes each picture the same on
// every run.
Image noise(int w, int h, unsigned seed)
{
    Image img(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (std::size_t i = 0; i < img.rowBytes(); ++i) img.row(y)[i] = std::uint8_t(rng());
    return img;
}

}  // namespace

TEST(PixelRounding, RoundEvenMatchesNearbyint)
{
    // In the default rounding mode nearbyint rounds halves to even: 0.5 → 0, 1.5 → 2, 2.5 → 2.
    // 0.49999999999999994 is the largest double below 0.5, where adding 0.5 and truncating would
    // give 1.
    for (double v : {0.5, 1.5, 2.5, -0.5, -1.5, 254.5, 255.5, 22.5, 0.49999999999999994, 1e17, -3.7})
        EXPECT_EQ(detail::roundEven(v), std::nearbyint(v)) << v;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> any(-70000.0, 70000.0);
    for (int i = 0; i < 100000; ++i) {
        const double v = any(rng);
        ASSERT_EQ(detail::roundEven(v), std::nearbyint(v)) << v;
    }
}

TEST(GreyAndFill, GreyWeightsAndToolkitColourOrder)
{
    // Colours are given blue, green, red: pure blue gives 47 and pure red gives 80, while white
    // gives 254 rather than 255.
    struct { Bgr in; std::uint8_t grey; } cases[] = {
        {{255, 255, 255}, 254}, {{0, 0, 0}, 0}, {{10, 20, 30}, 21}, {{255, 0, 0}, 47}, {{0, 0, 255}, 80}};
    Image src(5, 1);
    for (int x = 0; x < 5; ++x) src.setPixel(x, 0, cases[x].in);
    Image grey;
    greybmp(src, grey);
    ASSERT_TRUE(grey.isGrey());
    for (int x = 0; x < 5; ++x) EXPECT_EQ(grey.grey(x, 0), cases[x].grey) << x;
    // Greying in place also changes the picture's format, since it must then compare equal to the
    // separate grey result.
    greybmp(src, src);  // in place turns the picture grey
    EXPECT_EQ(src, grey);

    Image img(3, 2);
    // 0x332211 therefore lands as blue 0x33, green 0x22 and red 0x11.
    fillbmp(img, 0x332211);  // low byte red
    EXPECT_EQ(img, filled(3, 2, {0x33, 0x22, 0x11}));
}

TEST(Halfsize, EvenAndOddSidesLeaveLastRowAndColumnBlack)
{
    for (int side : {10, 11}) {
        Image src(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) src.setPixel(x, y, {std::uint8_t(x * 20 + y), 200, 255});
        Image half;
        halfsize(src, half);
        // Each side halves rounding up, so 10 gives 5 and 11 gives 6; either way the last column
        // and row are black, even for side 10, where the last block is complete.
        const int n = (side + 1) / 2;
        ASSERT_EQ(half.width(), n);
        ASSERT_EQ(half.height(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(half.pixel(n - 1, i), (Bgr{0, 0, 0})) << side;
            EXPECT_EQ(half.pixel(i, n - 1), (Bgr{0, 0, 0})) << side;
        }
        // Block (2, 4)..(3, 5): blue 44, 64, 45, 65 → (218 + 2) >> 2 = 55.
        EXPECT_EQ(half.pixel(1, 2), (Bgr{55, 200, 255})) << side;
        // Halving in place must give the same bytes as halving into a separate picture.
        halfsize(src, src);
        EXPECT_EQ(src, half);
    }
    Image grey(4, 4, PixelFormat::Grey8);
    grey.row(0)[0] = 1, grey.row(0)[1] = 2, grey.row(1)[0] = 2, grey.row(1)[1] = 2;  // 7 + 2 >> 2
    halfsize(grey, grey);
    EXPECT_TRUE(grey.isGrey());
    EXPECT_EQ(grey.grey(0, 0), 2);
}

TEST(Halfsize, EveryByteIsTheRoundedMeanOfItsBlock)
{
    // Widths around the 8-pixel groups of the vector path and its end-of-row rule, on noise
    // and on the extremes 0 and 255, whose sums are odd and even in every combination.
    for (int w = 1; w <= 70; ++w)
        for (int kind = 0; kind < 2; ++kind) {
            Image src = noise(w, 5, unsigned(w));
            // Kind 1 replaces each byte with 0 or 255, chosen by its lowest bit.
            if (kind == 1)
                for (int y = 0; y < 5; ++y)
                    for (std::size_t i = 0; i < src.rowBytes(); ++i) src.row(y)[i] = src.row(y)[i] & 1 ? 255 : 0;
            Image half;
            halfsize(src, half);
            const int hw = (w + 1) / 2;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < hw; ++x)
                    for (int c = 0; c < 3; ++c) {
                        // Output pixel x comes from source pixels 2x and 2x + 1, whose channel c
                        // sits at bytes 6x + c and 6x + c + 3.
                        const int i = 6 * x + c;
                        // Five source rows give three output rows, so output row 2 is the black
                        // last row, as is column hw − 1; at width 1 the whole result is black.
                        const bool black = x == hw - 1 || y == 2;
                        // Adding 2 before >> 2 rounds halves up: a block sum of 510 gives 512 >> 2
                        // = 128.
                        const int want = black ? 0
                                               : (src.row(2 * y)[i] + src.row(2 * y)[i + 3] + src.row(2 * y + 1)[i] +
                                                  src.row(2 * y + 1)[i + 3] + 2) >> 2;
                        ASSERT_EQ(half.row(y)[3 * x + c], want) << w << " " << x << "," << y << " " << c;
                    }
        }
}

TEST(Resample, EveryPixelIsTheBilinearFormulaOfItsPosition)
{
    // The row-wise evaluation (and its vector form) against the formula pixel by pixel, for
    // enlarging and shrinking 24-bit and grey pictures.
    struct Case {
        int w, h, nw, nh;
        PixelFormat format;
    } cases[] = {{37, 23, 74, 46, PixelFormat::Bgr24}, {37, 23, 50, 31, PixelFormat::Bgr24},
                 {64, 40, 21, 13, PixelFormat::Bgr24}, {29, 17, 61, 35, PixelFormat::Grey8}};
    for (const Case& c : cases) {
        Image src(c.w, c.h, c.format);
        std::mt19937 rng(unsigned(c.w));
        for (int y = 0; y < c.h; ++y)
            for (std::size_t i = 0; i < src.rowBytes(); ++i) src.row(y)[i] = std::uint8_t(rng());
        Image out;
        resample(src, out, c.nw, c.nh);
        const int bpp = src.bytesPerPixel();
        // Output pixel x sits at source position x·(w − 1)/nw, so enlarging 37 to 74 steps by
        // 36/74 ≈ 0.486 per pixel.
        const double qx = double(c.nw) / double(c.w - 1), qy = double(c.nh) / double(c.h - 1);
        int wrong = 0;
        for (int y = 0; y < c.nh; ++y)
            for (int x = 0; x < c.nw; ++x) {
                const double sx = double(x) / qx, sy = double(y) / qy;
                // A position must lie strictly before the last source column and row, so that x0 +
                // 1 and y0 + 1 exist; every other output byte must be 0.
                const bool inside = sx < double(c.w - 1) && sy < double(c.h - 1);
                const int x0 = int(sx), y0 = int(sy);
                for (int k = 0; k < bpp; ++k) {
                    int want = 0;
                    if (inside) {
                        auto at = [&](int px, int py) { return double(src.row(py)[px * bpp + k]); };
                        want = detail::roundBlend(detail::bilinear(at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1),
                                                                   at(x0 + 1, y0 + 1), sx - x0, sy - y0));
                    }
                    wrong += out.row(y)[x * bpp + k] != want;
                }
            }
        EXPECT_EQ(wrong, 0) << c.w << " x " << c.h << " to " << c.nw << " x " << c.nh;
    }
}

TEST(Resample, ReusedTargetsOfResampleAndHalfsizeGiveTheSameBytes)
{
    // Targets that held other pictures (as a frame's working pictures do from one frame to the
    // next) must not show through where a result is black.
    const Image src = noise(37, 23, 5);
    struct { int w, h; } sizes[] = {{74, 46}, {50, 31}, {12, 8}, {37, 23}};
    for (auto s : sizes) {
        // The reused target starts as noise of the final size, so leftover bytes would survive
        // anywhere resample skipped writing.
        Image fresh, reused = noise(s.w, s.h, 6);
        resample(src, fresh, s.w, s.h);
        resample(src, reused, s.w, s.h);
        EXPECT_EQ(reused, fresh) << s.w << " x " << s.h;
    }
    // 19 × 12 is exactly the halved size of 37 × 23, so the noise already sits where halfsize's
    // black last row and column belong.
    Image fresh, reused = noise(19, 12, 7);
    halfsize(src, fresh);
    halfsize(src, reused);
    EXPECT_EQ(reused, fresh);
}

TEST(Resample, BilinearWithHalvesToEven)
{
    // 2 × 2 to 4 × 2: source columns 0, .25, .5, .75, rows 0 and .5.
    Image src(2, 2);
    for (int y = 0; y < 2; ++y) {
        src.setPixel(0, y, {0, 3, 100});
        src.setPixel(1, y, {1, 4, 200});
    }
    Image out;
    resample(src, out, 4, 2);
    // The scale is 4 across and 2 down. Red at column 0.25 is 100 + 25 = 125, green at column 0.5
    // is 3.5 → 4, and blue at column 0.5 is 0.5 → 0, both rounding to even.
    const Bgr expected[4] = {{0, 3, 100}, {0, 3, 125}, {0, 4, 150}, {1, 4, 175}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(out.pixel(x, y), expected[x]) << x << "," << y;

    // 3 × 3 onto itself: positions 0, 2/3, 4/3, so the last pixel is not the source's last.
    Image ramp(3, 3, PixelFormat::Grey8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) ramp.row(y)[x] = std::uint8_t(100 * x + 10 * y);
    resample(ramp, ramp, 3, 3);
    // At (2/3, 0) the ramp gives 66.7 → 67, and at (4/3, 4/3) it gives 133.3 + 13.3 = 146.7 → 147,
    // here when resampling in place.
    EXPECT_EQ(ramp.grey(1, 0), 67);
    EXPECT_EQ(ramp.grey(2, 2), 147);

    // A single source row has no usable row: everything stays black.
    resample(filled(4, 1, {9, 9, 9}), out, 8, 2);
    // With one source row, h − 1 is 0, so no output row lies before the last source row, and every
    // byte of the 8 × 2 result is 0.
    EXPECT_EQ(out, Image(8, 2));
}

TEST(Resizebmp, StagesForLargeFactors)
{
    // A factor of 4 either way passes through a 2000 × 1600 stage, and exactly 3 takes one stage.
    // 3011 × 2409 first goes to 1506 × 1205, from halves of 1505.5 and 1204.5, while shrinking
    // 3010 × 800 takes one stage.
    struct { int w, h, nw, nh; std::vector<ResizeStage> stages; } cases[] = {
        {1000, 800, 4000, 3200, {{2000, 1600}, {4000, 3200}}},
        {4000, 3200, 1000, 800, {{2000, 1600}, {1000, 800}}},
        {1000, 800, 3000, 2400, {{3000, 2400}}},
        {1000, 800, 3011, 2409, {{1506, 1205}, {3011, 2409}}},
        {3010, 800, 1000, 266, {{1000, 266}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resizestages(c.w, c.h, c.nw, c.nh), c.stages) << c.w << "→" << c.nw;

    Image src = noise(40, 30, 3);
    const Image before = src;
    Image out;
    resizebmp(src, out, 160, 120);
    // resizebmp leaves a separate source untouched and can also write into its own source.
    EXPECT_EQ(src, before);
    EXPECT_EQ(out.width(), 160);
    resizebmp(src, src, 10, 7);
    EXPECT_EQ(src.width(), 10);
    EXPECT_EQ(src.height(), 7);
}

TEST(Minmaxmean, RunningStatisticsAndSizeCheck)
{
    Image darkest, brightest, mean;
    minmaxmean(filled(2, 1, {10, 200, 30}), darkest, brightest, 0, mean);
    EXPECT_EQ(mean, filled(2, 1, {10, 200, 30}));
    minmaxmean(filled(2, 1, {20, 100, 30}), darkest, brightest, 1, mean);
    minmaxmean(filled(2, 1, {20, 0, 31}), darkest, brightest, 2, mean);
    // Darkest and brightest are kept byte by byte, so they mix pictures: green 0 comes from the
    // third picture and blue 10 from the first.
    EXPECT_EQ(darkest, filled(2, 1, {10, 0, 30}));
    EXPECT_EQ(brightest, filled(2, 1, {20, 200, 31}));
    // Blue: (10 + 20 + 0) div 2 = 15, then (15·2 + 1 + 20) div 3 = 17.
    // Green: (200 + 100) div 2 = 150, then (300 + 1 + 0) div 3 = 100. Red: 30, (60 + 1 + 31) div 3 = 30.
    EXPECT_EQ(mean, filled(2, 1, {17, 100, 30}));
    // A 3 × 1 picture against statistics kept for 2 × 1 pictures is refused with UserError.
    EXPECT_THROW(minmaxmean(Image(3, 1), darkest, brightest, 3, mean), UserError);

    // Only the pictures given are kept.
    Image dark;
    // Null pointers leave those statistics out, and the darkest picture alone ends the same as in
    // the full run above.
    runningstats(filled(2, 1, {10, 200, 30}), &dark, nullptr, 0, nullptr);
    runningstats(filled(2, 1, {20, 100, 30}), &dark, nullptr, 1, nullptr);
    runningstats(filled(2, 1, {20, 0, 31}), &dark, nullptr, 2, nullptr);
    EXPECT_EQ(dark, darkest);
}

TEST(Minmaxmean, MeanStepIsExactForEveryPairAndCount)
{
    // Every (old mean, new byte) pair once: grey pictures of 256 × 256, mean m in the row, the
    // new byte s in the column.
    Image pairsMean(256, 256, PixelFormat::Grey8), src(256, 256, PixelFormat::Grey8);
    for (int m = 0; m < 256; ++m)
        for (int s = 0; s < 256; ++s) {
            pairsMean.row(m)[s] = std::uint8_t(m);
            src.row(m)[s] = std::uint8_t(s);
        }
    // With n pictures already in mean m, the rule is (m·n + n/2 + s) div (n + 1); n = 1, m = 200,
    // s = 100 gives 300 div 2 = 150. At n = 100000, m·n reaches 25,500,000.
    for (std::int64_t n : {1, 2, 3, 7, 254, 255, 256, 511, 4095, 42998, 42999, 43000, 100000}) {
        Image darkest = src, brightest = src, mean = pairsMean;
        minmaxmean(src, darkest, brightest, int(n), mean);
        int wrong = 0;
        for (int m = 0; m < 256; ++m)
            for (int s = 0; s < 256; ++s)
                wrong += mean.row(m)[s] != (m * n + n / 2 + s) / (n + 1);
        EXPECT_EQ(wrong, 0) << n << " pictures before";
        // The mean kept alone follows the same rule.
        Image meanAlone = pairsMean;
        runningstats(src, nullptr, nullptr, int(n), &meanAlone);
        EXPECT_EQ(meanAlone, mean) << n << " pictures before";
    }
}

TEST(Tonestretch, HalvesOfTheTones)
{
    Image src(5, 1, PixelFormat::Grey8);
    const std::uint8_t bytes[5] = {50, 127, 200, 250, 0};
    for (int x = 0; x < 5; ++x) src.row(0)[x] = bytes[x];
    struct { int amount; std::uint8_t half; std::uint8_t out[5]; } cases[] = {
        {0, 1, {50, 127, 200, 250, 0}},
        {20, 1, {50, 127, 211, 255, 0}},      // 250 + 19 clamped
        {20, 2, {39, 127, 200, 250, 0}},   // 50 + (−1477 div 127) = 50 − 11
        {100, 1, {50, 127, 255, 255, 0}},
        {-200, 2, {171, 127, 200, 250, 200}},  // a negative amount lifts the dark half
        {200, 2, {0, 127, 200, 250, 0}},
    };
    // Byte 127 never changes. Half 1 alters only the bytes above it and half 2 only those below,
    // and amount 0 changes nothing.
    for (const auto& c : cases) {
        Image img = src;
        tonestretch(img, img, c.amount, c.half);
        for (int x = 0; x < 5; ++x) EXPECT_EQ(img.grey(x, 0), c.out[x]) << c.amount << " " << int(c.half) << " " << x;
    }
    // Separate pictures: the target's byte chooses, the source's byte is mapped.
    Image dst = src, from(5, 1, PixelFormat::Grey8);
    from.fillBytes(50);
    // dst's 200 lies in half 1, so from's 50 is mapped to 39, as in the half 2 case above; dst's
    // 127 lies outside half 1 and stays.
    tonestretch(from, dst, 20, 1);
    EXPECT_EQ(dst.grey(2, 0), 50 - 11);
    EXPECT_EQ(dst.grey(1, 0), 127);
    EXPECT_EQ(dst.grey(0, 0), 50);
}

TEST(Mapbytes, EveryByteThroughTheTableWhateverTheRowLength)
{
    // table[v] − v = 166v + 13 is always odd, so table[v] never equals v, and any byte left
    // unmapped fails the comparison.
    std::array<std::uint8_t, 256> table{};
    for (std::size_t v = 0; v < 256; ++v) table[v] = std::uint8_t(v * 167 + 13);
    // Rows of whole blocks of 64 bytes and rows ending part way through one; every byte value.
    for (const int width : {64, 85, 300}) {
        // 85 = 64 + 21 and 300 = 4·64 + 44; since 7 is odd, any 256 consecutive x give every byte
        // value.
        Image img(width, 3, PixelFormat::Grey8);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) img.row(y)[x] = std::uint8_t(x * 7 + y * 101);
        Image want = img;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) want.row(y)[x] = table[want.row(y)[x]];
        mapbytes(img, table);
        EXPECT_EQ(img, want) << width;
    }
}

TEST(Setsat, LuminanceAndTruncatingDivision)
{
    // Luminance of (200, 100, 50) is (2200 + 5900 + 1500 + 50) div 100 = 96.
    struct { std::uint16_t percent; Bgr out; } cases[] = {
        {100, {200, 100, 50}}, {0, {96, 96, 96}}, {130, {231, 101, 37}}, {300, {255, 108, 0}}};
    for (const auto& c : cases) {
        Image img = filled(2, 2, {200, 100, 50});
        // Each channel moves from the luminance by percent/100, truncated toward zero before
        // clamping. At 130, red is 96 + (50 − 96)·1.3 = 96 − 59.8, which truncates to 96 − 59 =
        // 37, not 36; at 300, blue and red clamp to 255 and 0.
        setsat(img, c.percent);
        EXPECT_EQ(img, filled(2, 2, c.out)) << c.percent;
    }
}

TEST(Timecode, FiveCharactersAfterPendingEvents)
{
    std::vector<std::string> calls;
    Host host;
    LocalTime when;
    // Both host hooks record their calls: timecode must process pending events before it reads the
    // clock, and only the first two recorded calls are checked.
    host.process_events = [&] { calls.push_back("events"); };
    host.local_time = [&] { calls.push_back("clock"); return when; };
    struct { LocalTime t; const char* code; } cases[] = {
        {{31, 23, 59, 59, 999}, "VNxxz"}, {{3, 14, 5, 9, 500}, "3E59U"}, {{1, 0, 0, 0, 0}, "10000"}};
    for (const auto& c : cases) {
        when = c.t;
        EXPECT_EQ(timecode(host), c.code);
    }
    EXPECT_EQ(calls.at(0), "events");
    EXPECT_EQ(calls.at(1), "clock");
}
