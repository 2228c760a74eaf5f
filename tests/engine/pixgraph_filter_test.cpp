// Pixel primitives that look at neighbourhoods: sharpening, despeckling and the contrast map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>

#include "engine/pixgraph.h"
#include "engine/pixgraph_detail.h"
#include "support/pictures.h"

using namespace veltran;
using Bgr = Image::Bgr;

namespace {

Image noise(int w, int h, unsigned seed, PixelFormat format = PixelFormat::Bgr24)
{
    Image img(w, h, format);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (std::size_t i = 0; i < img.rowBytes(); ++i) img.row(y)[i] = std::uint8_t(rng());
    return img;
}

using veltran::testing::filled;

}  // namespace

TEST(Sharpen, IntegerRoundingEqualsTheFloatingPointRule)
{
    for (int k : {-65280, -765, -128, -1, 1, 13, 255, 510, 65280})
        for (int centre = 0; centre < 256; ++centre)
            for (int blur = 0; blur < 256; ++blur) {
                const double v = std::nearbyint(double(centre) - double(k * (blur - centre)) / 255.0);
                const int expected = v > 254 ? 255 : v < 1 ? 0 : int(v);
                ASSERT_EQ(detail::sharpenByte(centre, blur, k), expected) << k << " " << centre << " " << blur;
            }
}

TEST(Sharpen, HandValueAndUntouchedBorder)
{
    Image src = filled(5, 5, {100, 100, 100});
    src.setPixel(2, 2, {166, 100, 0});
    Image dst(1, 1);
    sharpen(src, dst, 1, 100);
    // Blue: blur (1660 + 5600 + 33) div 66 = 110, k = 255: 166 + 56. Red: blur 85 → 0 − 85 → 0.
    Image expected = src;
    expected.setPixel(2, 2, {222, 100, 0});
    EXPECT_EQ(dst, expected);

    sharpen(src, dst, 1, 0);
    EXPECT_EQ(dst, src);
}

TEST(Sharpen, RadiusLimitsAndTooSmallPictures)
{
    const Image src = noise(41, 41, 5);
    Image a, b;
    sharpen(src, a, 0, 80);
    sharpen(src, b, 1, 80);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, src);
    sharpen(src, a, 25, 80);
    sharpen(src, b, 10, 80);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, src);  // 41 = 4·10 + 1 leaves exactly the centre pixel

    struct { int w, h, radius; } tooSmall[] = {{40, 41, 10}, {41, 40, 10}, {4, 5, 1}, {8, 9, 2}};
    for (auto c : tooSmall) {
        const Image small = noise(c.w, c.h, 9);
        sharpen(small, a, std::uint8_t(c.radius), -300);
        EXPECT_EQ(a, small) << c.w << "×" << c.h;
    }
}

TEST(Sharpen, InPlaceReadsReplacedBytesToTheLeft)
{
    Image src(7, 5, PixelFormat::Grey8);
    src.fillBytes(100);
    src.row(2)[2] = 200;
    Image apart;
    sharpen(src, apart, 1, 100);
    EXPECT_EQ(apart.grey(2, 2), 255);
    EXPECT_EQ(apart.grey(3, 2), 91);
    EXPECT_EQ(apart.grey(4, 2), 97);
    // In place, pixel 3 sees the 255 of pixel 2: blur (1530 + 6000 + 33) div 66 = 114.
    sharpen(src, src, 1, 100);
    EXPECT_EQ(src.grey(2, 2), 255);
    EXPECT_EQ(src.grey(3, 2), 86);
    EXPECT_EQ(src.grey(4, 2), 97);
}

TEST(Sharpen, InPlaceFollowsTheLiteralRuleForEveryRadius)
{
    // The 5 × 5 kernel read byte by byte from the picture as it is being changed, against the
    // row passes (which take neighbouring rows side by side from radius 2 on).
    const auto literal = [](Image& img, int r, int percent) {
        const int k = int(std::clamp<std::int64_t>((std::int64_t(percent) * 255 + 50) / 100, -65280, 65280));
        const int bpp = img.bytesPerPixel(), m = 2 * r;
        static constexpr int weights[5][5] = {{0, 1, 2, 1, 0}, {1, 4, 6, 4, 1}, {2, 6, 10, 6, 2}, {1, 4, 6, 4, 1}, {0, 1, 2, 1, 0}};
        for (int y = m; y < img.height() - m; ++y)
            for (int i = m * bpp; i < (img.width() - m) * bpp; ++i) {
                int sum = 33;
                for (int j = 0; j < 5; ++j)
                    for (int l = 0; l < 5; ++l) sum += weights[j][l] * img.row(y + (j - 2) * r)[i + (l - 2) * r * bpp];
                img.row(y)[i] = detail::sharpenByte(img.row(y)[i], sum / 66, k);
            }
    };
    // Radii up to 8 and widths whose rows end part way through a group of columns worked
    // together; percents from a light touch to strengths whose products pass the cap.
    for (const PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Grey8})
        for (const int radius : {1, 2, 3, 5, 8})
            for (const int percent : {50, -40, 1, 900, -30000})
                for (const int width : {37, 70}) {
                    Image fast = noise(width, 2 * radius * 4 + 9, unsigned(radius * 7 + percent + width), format), want = fast;
                    sharpen(fast, fast, std::uint8_t(radius), percent);
                    literal(want, radius, percent);
                    EXPECT_TRUE(fast == want)
                        << radius << " " << percent << " " << width << (format == PixelFormat::Grey8 ? " grey" : "");
                }
}

TEST(Despeckle, ThresholdAndIsolatedPixel)
{
    const Image src = noise(20, 15, 11);
    Image out;
    despeckle(src, out, 255);
    EXPECT_EQ(out, src);

    Image dot(5, 5);
    dot.setPixel(2, 2, {255, 255, 255});
    despeckle(dot, dot, 30);
    EXPECT_EQ(dot, Image(5, 5));
}

TEST(Despeckle, ReadsNeverSeeReplacedPixels)
{
    // (1, 1) has two white pixels around it and turns black; (2, 2) has five in its
    // neighbourhood as it was, and so stays white. All others have at most four.
    Image src(5, 5);
    const std::pair<int, int> whites[] = {{1, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}};
    for (auto [x, y] : whites) src.setPixel(x, y, {255, 255, 255});
    Image expected(5, 5);
    expected.setPixel(2, 2, {255, 255, 255});
    Image out;
    despeckle(src, out, 30);
    EXPECT_EQ(out, expected);
    despeckle(src, src, 30);
    EXPECT_EQ(src, expected);
}

TEST(Despeckle, MedianFollowsTheExchangeSortAmongEqualSums)
{
    // Sums by position: 50 10 90 / 10 50 50 / 10 50 90. The exchange sort leaves the right
    // neighbour (0, 0, 50) fifth; a stable sort would keep the centre.
    Image src(3, 3);
    const Bgr px[9] = {{50, 0, 0}, {10, 0, 0}, {90, 0, 0}, {10, 0, 0}, {0, 50, 0},
                       {0, 0, 50}, {10, 0, 0}, {20, 20, 10}, {90, 0, 0}};
    for (int i = 0; i < 9; ++i) src.setPixel(i % 3, i / 3, px[i]);
    despeckle(src, src, 0);
    EXPECT_EQ(src.pixel(1, 1), (Bgr{0, 0, 50}));
}

TEST(Contrastmap, FlatPictureGivesZeroMap)
{
    Image map(3, 3);
    contrastmap(filled(40, 30, {90, 90, 90}), map, 1.0);
    EXPECT_EQ(map, Image(40, 30));
}

TEST(Contrastmap, LaplaceOfAOnePixelLine)
{
    Image grey(21, 21, PixelFormat::Grey8);
    for (int y = 0; y < 21; ++y) grey.row(y)[10] = 10;
    Image map(21, 21);
    laplacecontrast(grey, map, 1, 0, 1.0);
    // Sums 100 on the line and 50 beside it: 45, and 22.5 rounded to even.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            const bool inside = y >= 1 && y <= 19;
            const std::uint8_t expected = !inside ? 0 : x == 10 ? 45 : (x == 9 || x == 11) ? 22 : 0;
            ASSERT_EQ(map.pixel(x, y), (Bgr{expected, 0, 0})) << x << "," << y;
        }

    // Through the whole map, smoothing spreads the fine scale by one more pixel only.
    Image colour(21, 21);
    for (int y = 0; y < 21; ++y) colour.setPixel(10, y, {255, 255, 255});
    contrastmap(colour, map, 1.0);
    for (int x = 0; x < 21; ++x) EXPECT_EQ(map.pixel(x, 10).b != 0, x >= 8 && x <= 12) << x;

    map = Image(21, 21);
    laplacecontrast(grey, map, 1, 2, -1.0);  // a negative factor gives 0, never a wrapped byte
    EXPECT_EQ(map, Image(21, 21));
}

TEST(Contrastmap, SmoothingReadsTheMapAsItWas)
{
    Image map(11, 11);
    map.setPixel(5, 5, {32, 32, 0});
    map.setPixel(6, 5, {32, 0, 0});
    smoothcontrast(map);
    // Blue, step 1: (12 + 3)·32 + 16 >> 5 = 15 at both dots, not a value mixed from a
    // replaced neighbour.
    EXPECT_EQ(map.pixel(5, 5).b, 15);
    EXPECT_EQ(map.pixel(6, 5).b, 15);
    EXPECT_EQ(map.pixel(4, 4).b, (2 * 32 + 16) >> 5);
    // Green, step 2: the dot's weight 3 lands two pixels away, nothing one pixel away.
    EXPECT_EQ(map.pixel(5, 5).g, (12 * 32 + 16) >> 5);
    EXPECT_EQ(map.pixel(7, 5).g, (3 * 32 + 16) >> 5);
    EXPECT_EQ(map.pixel(6, 5).g, 0);
}

TEST(Contrastmap, WholeMapEqualsItsStepsOneAfterAnother)
{
    // Row-by-row and whole-picture steps must agree at every size, also where some steps are
    // left out (narrow pictures) or the spread reaches across most of the picture.
    struct Case {
        int w, h;
        double factor;
        int filter;
        PixelFormat format;
    } cases[] = {{1, 1, 1.0, 5, PixelFormat::Bgr24},   {2, 5, 1.0, 5, PixelFormat::Bgr24},
                 {3, 3, 0.37, 5, PixelFormat::Bgr24},  {5, 6, 1.0, 12, PixelFormat::Bgr24},
                 {6, 7, 2.2, 5, PixelFormat::Grey8},   {7, 7, 1.0, 5, PixelFormat::Bgr24},
                 {9, 40, -0.5, 11, PixelFormat::Bgr24}, {40, 9, 1.0, 13, PixelFormat::Bgr24},
                 {13, 13, 1.3, 5, PixelFormat::Bgr24}, {131, 97, 0.45, 13, PixelFormat::Grey8},
                 {803, 45, 1.0, 9, PixelFormat::Bgr24}, {257, 190, 0.8, 12, PixelFormat::Bgr24}};
    unsigned seed = 1;
    for (const Case& c : cases) {
        Image src = noise(c.w, c.h, seed++, c.format);
        // Flat patches and gradients beside the noise, so sums of every size occur.
        for (int y = 0; y < c.h; ++y)
            for (std::size_t i = 0; i < src.rowBytes(); ++i)
                if ((i / 24 + std::size_t(y) / 8) % 3 == 1)
                    src.row(y)[i] = std::uint8_t(i + 3 * std::size_t(y));
                else if ((i / 24 + std::size_t(y) / 8) % 3 == 2)
                    src.row(y)[i] = 200;
        Image grey, steps(c.w, c.h);
        greybmp(src, grey);
        laplacecontrast(grey, steps, 1, 0, c.factor);
        laplacecontrast(grey, steps, 3, 1, c.factor);
        smoothcontrast(steps);
        spreadcontrast(steps, 400, 2, c.filter);
        Image map = noise(3, 3, 9);  // reshaped and overwritten
        contrastmap(src, map, c.factor, c.filter);
        EXPECT_EQ(map, steps) << c.w << " x " << c.h;
        // The same scales one grey picture each.
        ContrastPlanes planes;
        contrastplanes(src, planes, c.factor, c.filter);
        const Image* plane[3] = {&planes.fine, &planes.mid, &planes.coarse};
        for (int ch = 0; ch < 3; ++ch) {
            Image expected(c.w, c.h, PixelFormat::Grey8);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) expected.row(y)[x] = steps.row(y)[3 * x + ch];
            EXPECT_EQ(*plane[ch], expected) << c.w << " x " << c.h << " scale " << ch;
        }
        if (!src.isGrey()) {
            contrastmap(src, src, c.factor, c.filter);  // the map may replace its source
            EXPECT_EQ(src, steps) << c.w << " x " << c.h << " in place";
        }
    }
}

TEST(Contrastmap, SpreadStepFollowsDiagonalAndFixedFilter)
{
    Image small(20, 20);
    small.setPixel(10, 10, {0, 92, 0});
    spreadcontrast(small, 400, 2, 5);
    struct { int x, y, red; } near[] = {{10, 10, 8}, {11, 10, 6}, {11, 11, 5}, {12, 10, 4},
                                        {12, 12, 3}, {13, 10, 3}, {13, 11, 0}, {7, 10, 3}};
    for (auto c : near) EXPECT_EQ(small.pixel(c.x, c.y).r, c.red) << c.x << "," << c.y;

    // A 640 × 480 picture has a diagonal of 800: step 2 at divisor 400, 3 at 240 (filter 12),
    // 5 at 160 (filter 13).
    struct { int filter, step; } steps[] = {{5, 2}, {10, 2}, {12, 3}, {13, 5}};
    for (auto c : steps) {
        Image map(640, 480);
        map.setPixel(100, 100, {0, 92, 0});
        spreadcontrast(map, 400, 2, c.filter);
        EXPECT_EQ(map.pixel(100 + 2 * c.step, 100).r, 4) << c.filter;
        EXPECT_EQ(map.pixel(100 + c.step, 100 + c.step).r, 5) << c.filter;
        EXPECT_EQ(map.pixel(101, 100).r, 0) << c.filter;
    }
}
