// Stereo pictures: the anaglyph matrices against worked pixels and their definition, and the
// row layouts at odd sizes.
#include <gtest/gtest.h>

#include <random>

#include "depth3d/stereo.h"
#include "support/pictures.h"

using namespace veltran;
using veltran::testing::filled;

namespace {

// Mixes two 1 × 1 pictures so that a single pixel pair can be checked against a matrix.
Image::Bgr mixed(AnaglyphMode mode, Image::Bgr l, Image::Bgr r)
{
    Image out;
    mixviews(anaglyphmatrix(mode), filled(1, 1, l), filled(1, 1, r), out);
    return out.pixel(0, 0);
}

// Blue records base plus the row and green the column, so each output pixel shows which picture
// and row it came from.
Image rows(int w, int h, std::uint8_t base)
{
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, {std::uint8_t(base + y), std::uint8_t(x), 0});
    return img;
}

}  // namespace

TEST(Anaglyph, MatricesGiveTheWorkedPixels)
{
    const Image::Bgr white{255, 255, 255}, black{};
    struct Case {
        AnaglyphMode mode;
        Image::Bgr l, r, out;
    } cases[] = {
        {AnaglyphMode::FullColour, {10, 20, 200}, {50, 60, 70}, {50, 60, 200}},
        {AnaglyphMode::HalfColour, {0, 0, 255}, {0, 0, 0}, {0, 0, 76}},
        {AnaglyphMode::Dubois, white, white, white},
        {AnaglyphMode::StereoPhotoMaker, white, white, {255, 254, 254}},
        {AnaglyphMode::StereoPhotoMaker, black, black, black},
        {AnaglyphMode::StereoPhotoMaker, {0, 0, 0}, {0, 0, 20}, {0, 1, 0}},  // red −0.86 → 0
    };
    // Full colour takes red from the left view and green and blue from the right. In half colour,
    // a pure left red of 255 gives red 76.
    for (const Case& c : cases) EXPECT_EQ(mixed(c.mode, c.l, c.r), c.out) << int(c.mode);
}

TEST(Anaglyph, EveryChannelFollowsTheMatrixDefinition)
{
    std::mt19937 rng(4);
    Image L(97, 3), R(97, 3);
    for (Image* img : {&L, &R})
        for (int y = 0; y < 3; ++y)
            for (std::size_t i = 0; i < img->rowBytes(); ++i) img->row(y)[i] = std::uint8_t(rng());
    for (const AnaglyphMode mode :
         {AnaglyphMode::FullColour, AnaglyphMode::HalfColour, AnaglyphMode::Dubois, AnaglyphMode::StereoPhotoMaker}) {
        // The matrix holds six weights per output channel, in thousandths, for red, green and blue
        // in turn. They apply to left red, green and blue, then right red, green and blue.
        const AnaglyphMatrix m = anaglyphmatrix(mode);
        Image out;
        mixviews(m, L, R, out);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 97; ++x) {
                const Image::Bgr l = L.pixel(x, y), r = R.pixel(x, y);
                const int in[6] = {l.r, l.g, l.b, r.r, r.g, r.b};
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int k = 0; k < 6; ++k) sum += m[std::size_t(6 * c + k)] * in[k];
                    // Division truncates toward zero; then negatives become 0 and anything above
                    // 254 becomes 255.
                    int v = sum / 1000;
                    v = v < 0 ? 0 : v > 254 ? 255 : v;
                    const Image::Bgr o = out.pixel(x, y);
                    ASSERT_EQ(c == 0 ? o.r : c == 1 ? o.g : o.b, v) << "mode " << int(mode) << " x " << x;
                }
            }
    }
}

TEST(StereoRows, InterlacingAndStackingAtOddAndTinyHeights)
{
    // Two rows: row 1 is not below height − 1, so nothing is copied.
    Image b = rows(4, 2, 100);
    const Image keep = b;
    interlaceviews(rows(4, 2, 0), b);
    EXPECT_EQ(b, keep);

    b = rows(4, 5, 100);
    // Of five rows, rows 1 and 3 come from the first picture, while rows 0, 2 and 4 keep the
    // second's.
    interlaceviews(rows(4, 5, 0), b);
    const int firstBlue[5] = {100, 1, 102, 3, 104};
    for (int y = 0; y < 5; ++y) EXPECT_EQ(b.pixel(2, y).b, firstBlue[y]) << y;

    // Each view contributes every second row, the first view on top and the second below.
    const Image s = stackviews(rows(3, 5, 0), rows(3, 5, 100));
    const int stacked[5] = {0, 2, 100, 102, 104};  // a's rows 0, 2; b's rows 0, 2; b's last row
    for (int y = 0; y < 5; ++y) EXPECT_EQ(s.pixel(1, y).b, stacked[y]) << y;
}

TEST(StereoRows, SideBySideAndFourPanels)
{
    const Image r = filled(5, 3, {0, 0, 200}), l = filled(5, 3, {200, 0, 0});
    // The right view comes first, so column 4 is its last column and column 5 the left view's
    // first.
    const Image rl = sidebyside({&r, &l});
    EXPECT_EQ(rl.width(), 10);
    EXPECT_EQ(rl.pixel(4, 1), r.pixel(0, 0));
    EXPECT_EQ(rl.pixel(5, 1), l.pixel(0, 0));

    // 5 × 3: panels of round(2.5) = 2 × round(1.5) = 2 at columns 0 and 2, rows 0 and 1;
    // column 4 is covered by no panel.
    const Image p = panel4(filled(5, 3, {0, 0, 200}), filled(5, 3, {200, 0, 0}));
    EXPECT_EQ(p.width(), 5);
    EXPECT_EQ(p.height(), 3);
    EXPECT_EQ(p.pixel(0, 0).r, 200);  // right view top left
    EXPECT_EQ(p.pixel(2, 0).b, 200);  // left view top right
    EXPECT_EQ(p.pixel(0, 2).b, 200);  // left view bottom left
    EXPECT_EQ(p.pixel(3, 2).r, 200);  // right view bottom right
    for (int y = 0; y < 3; ++y) EXPECT_EQ(p.pixel(4, y), Image::Bgr{}) << y;

    // Two 40000-wide pictures would make an 80000-wide result, which must throw.
    const Image wide(40000, 1);
    EXPECT_THROW(sidebyside({&wide, &wide}), std::exception);
}
