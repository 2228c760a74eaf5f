// Stroke steps of the retouching tools on small pictures built here: which pixels a brush
// takes, the weights at given distances, the snaps, the border rules and the numbered names.
#include <gtest/gtest.h>

#include <set>

#include "editing/retouch.h"
#include "support/pictures.h"

using namespace veltran;
using veltran::testing::filled;

namespace {

const Image::Bgr kGrey{100, 100, 100};

int roundHalfEven(double v) { return int(std::nearbyint(v)); }

}  // namespace

TEST(Paintbrush, TakesTheDiscWithRimWeightsAndLeavesTheRightColumn)
{
    Image pic = filled(40, 40, kGrey);
    const Image::Bgr red{0, 0, 200};
    paintstep(pic, 20, 20, 8, red);  // a = 6
    // Distance 6: w = round((6/8)² · 32 + 3) = 21.
    EXPECT_EQ(pic.pixel(26, 20), (Image::Bgr{95, 95, std::uint8_t(roundHalfEven((20 * 100 + 200) / 21.0))}));
    EXPECT_EQ(pic.pixel(27, 20), kGrey);  // distance 7
    EXPECT_EQ(pic.pixel(13, 20), kGrey);  // distance 7 on the left
    for (int y = 10; y < 31; ++y) EXPECT_EQ(pic.pixel(28, y), kGrey) << y;  // column x + 8
    // Centre: w = 3, then within 24 of the colour? (67, 67, 133) is not.
    EXPECT_EQ(pic.pixel(20, 20), (Image::Bgr{67, 67, 133}));

    // A brush up to 5 pixels takes its whole square, corners too, but never column x + b.
    Image small = filled(20, 20, kGrey);
    paintstep(small, 10, 10, 4, red);
    EXPECT_NE(small.pixel(6, 6), kGrey);
    EXPECT_NE(small.pixel(13, 14), kGrey);
    EXPECT_EQ(small.pixel(14, 10), kGrey);
    EXPECT_EQ(small.pixel(10, 15), kGrey);
}

TEST(Paintbrush, ColourItselfStaysAndNearColoursSnapAQuarterFurther)
{
    const Image::Bgr c{10, 120, 200};
    Image same = filled(9, 9, c);
    paintstep(same, 4, 4, 2, c);
    EXPECT_EQ(same, filled(9, 9, c));

    // At the centre w = 3: 30 → round((2·30 + 10)/3) = 23, then the summed difference 13 + … < 24
    // moves it a quarter further: (3·23 + 10 + 2) div 4 = 20.
    Image near = filled(9, 9, {30, 120, 200});
    paintstep(near, 4, 4, 2, c);
    EXPECT_EQ(near.pixel(4, 4), (Image::Bgr{20, 120, 200}));
}

TEST(Blur, TakesItsSamplesAwayFromTheBorderOnly)
{
    Image pic(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) pic.setPixel(x, y, {std::uint8_t(x * 6), std::uint8_t(y * 6), std::uint8_t((x + y) * 3)});
    const Image before = pic;
    RetouchRandom random;
    EXPECT_TRUE(blurstep(pic, 8, 20, 8, random).empty());  // within b of the border
    EXPECT_TRUE(blurstep(pic, 20, 32, 8, random).empty());
    EXPECT_EQ(pic, before);
    EXPECT_EQ(random.generator, RetouchRandom{}.generator);  // no samples drawn

    // b = 8: a = 6, (4 + 1)² = 25 samples of four numbers each.
    const StepArea area = blurstep(pic, 20, 20, 8, random);
    RetouchRandom expected;
    expected.generator.discard(100);
    EXPECT_EQ(random.generator, expected.generator);
    EXPECT_FALSE(area.empty());
    EXPECT_NE(pic, before);
    // Every sample lies within a of the mouse.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (pic.pixel(x, y) != before.pixel(x, y)) {
                EXPECT_LE(std::abs(x - 20), 3);
                EXPECT_LE(std::abs(y - 20), 3);
            }
    // The smallest brush reads its neighbours inside the picture even at the edge it may reach.
    Image tiny = filled(5, 5, kGrey);
    blurstep(tiny, 2, 2, 1, random);
    blurstep(tiny, 3, 3, 1, random);
    EXPECT_EQ(tiny, filled(5, 5, kGrey));
}

TEST(Sharpen, PaintsFromTheSharpenedCopyMostAtTheCentre)
{
    Image pic = filled(30, 30, kGrey);
    const Image sharp = filled(30, 30, {180, 180, 180});
    sharpenstep(pic, sharp, 15, 15, 8);
    // Centre w = 16: round((180 + 15·100)/16) = 105; distance 7: w = round(49/64·20 + 16) = 31.
    EXPECT_EQ(pic.pixel(15, 15), (Image::Bgr{105, 105, 105}));
    EXPECT_EQ(pic.pixel(22, 15).b, roundHalfEven((180 + 30 * 100) / 31.0));
    EXPECT_EQ(pic.pixel(23, 15), kGrey);  // distance 8 = b
}

TEST(CleanBackground, ReplacesOnlyWhatLooksLikeTheMatchColour)
{
    const Image::Bgr match{50, 60, 70}, replace{0, 0, 200};
    Image pic = filled(30, 30, match);
    pic.setPixel(16, 15, {50, 60, 120});  // brightness 64 vs 60, but 50 apart in colour
    const Image reference = pic;
    const CleanColours colours = calculatecolours(match, replace, 60, 45);
    EXPECT_EQ(colours.match_brightness, (30 * 50 + 59 * 60 + 11 * 70) / 100);
    cleanstep(pic, reference, 15, 15, 8, colours);
    EXPECT_EQ(pic.pixel(15, 15), (Image::Bgr{0, 0, 199}));  // α = 255 within 3 pixels
    EXPECT_EQ(pic.pixel(16, 15), (Image::Bgr{50, 60, 120}));
    EXPECT_EQ(pic.pixel(22, 15), match);  // distance 7 > a
    // Distance 6: α = 255 − round(36/64 · 255) = 112.
    EXPECT_EQ(pic.pixel(21, 15), (Image::Bgr{std::uint8_t(50 * 143 / 256), std::uint8_t(60 * 143 / 256),
                                             std::uint8_t((70 * 143 + 200 * 112) / 256)}));
    // Small brushes reach the square's corners with the weight kept at 0 there.
    Image small = filled(12, 12, match);
    cleanstep(small, Image(small), 6, 6, 4, colours);
    EXPECT_EQ(small.pixel(2, 2), (Image::Bgr{std::uint8_t(50 * 255 / 256), std::uint8_t(60 * 255 / 256),
                                            std::uint8_t(70 * 255 / 256)}));
}

TEST(CloneToResult, BrushSizesOffsetAndDepthMapAtTheSource)
{
    const Image source = filled(40, 40, {0, 0, 250});
    const Image::Bgr depthColour{200, 10, 10};
    CloneToResult clone;
    clone.stacked = true;
    clone.depth_colour = depthColour;

    Image result = filled(40, 40, kGrey), depth = filled(40, 40, kGrey);
    clonetoresult(source, result, depth, 20, 20, 1, clone);  // a = 0: nothing is taken
    EXPECT_EQ(result, filled(40, 40, kGrey));
    clonetoresult(source, result, depth, 20, 20, 2, clone);  // a = 1: the centre only
    int changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) changed += result.pixel(x, y) != kGrey;
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(result.pixel(20, 20), (Image::Bgr{std::uint8_t(roundHalfEven(300 / 4.0)), 75, std::uint8_t(roundHalfEven(550 / 4.0))}));

    result = filled(40, 40, kGrey);
    depth = filled(40, 40, kGrey);
    clone.dx = 10;
    const CloneAreas areas = clonetoresult(source, result, depth, 15, 20, 2, clone);
    EXPECT_NE(result.pixel(25, 20), kGrey);
    EXPECT_EQ(result.pixel(15, 20), kGrey);
    EXPECT_NE(depth.pixel(15, 20), kGrey);  // the depth map at the source position
    EXPECT_EQ(depth.pixel(25, 20), kGrey);
    // M := round((3·100 + C + 1)/4) per channel.
    EXPECT_EQ(depth.pixel(15, 20), (Image::Bgr{125, 78, 78}));
    EXPECT_EQ(areas.result, (StepArea{25, 20, 26, 21}));
    EXPECT_EQ(areas.depth, (StepArea{15, 20, 16, 21}));

    // Without a stack the depth map stays; a depth map smaller than the source is not written
    // past its edge.
    Image smallDepth = filled(10, 10, kGrey);
    clonetoresult(source, result, smallDepth, 15, 20, 2, clone);
    EXPECT_EQ(smallDepth, filled(10, 10, kGrey));
    EXPECT_EQ(clonedepthcode(3, 7), 109);
    EXPECT_EQ(clonedepthcode(7, 7), 255);
    EXPECT_EQ(clonedepthcode(1, 0), 0);
}

TEST(CloneWithin, CopiesFromTheStrokesSnapshotToTheShiftedPlace)
{
    Image pic = filled(40, 40, kGrey);
    pic.setPixel(20, 20, {0, 0, 250});
    const Image snapshot = pic;
    pic.setPixel(20, 20, kGrey);  // the stroke reads the snapshot, not the picture
    clonewithin(pic, snapshot, 20, 20, 2, 5, 0);  // target (15, 20)
    const Image::Bgr T = pic.pixel(15, 20);
    EXPECT_EQ(T, (Image::Bgr{75, 75, std::uint8_t(roundHalfEven(550 / 4.0))}));
    // Within 24 of the source after the blend: halfway more.
    Image near = filled(40, 40, {100, 100, 110});
    const Image nearSnap = filled(40, 40, {100, 100, 100});
    clonewithin(near, nearSnap, 20, 20, 2, 0, 3);
    EXPECT_EQ(near.pixel(20, 17), (Image::Bgr{100, 100, 104}));  // round(430/4) = 108, then (108 + 100) div 2
}

TEST(RetouchNames, NumberedNamesAndGeneratedFiles)
{
    std::set<std::string> files;
    const auto exists = [&files](const std::string& n) { return files.count(n) > 0; };
    EXPECT_EQ(newnumberedname("vn", ".jpg", exists), "vnenh-01.jpg");
    for (int i = 1; i <= 9; ++i) files.insert("vnenh-0" + std::to_string(i) + ".jpg");
    EXPECT_EQ(newnumberedname("vn", ".jpg", exists), "vnenh-10.jpg");
    for (int i = 10; i <= 300; ++i) files.insert("vnenh-" + std::to_string(i) + ".jpg");
    EXPECT_EQ(newnumberedname("vn", ".jpg", exists), "vnenh-301.jpg");

    struct {
        const char* name;
        bool generated;
    } cases[] = {{"vnstkd.jpg", true}, {"set1_a.jpg", true}, {"enhanced.jpg", true}, {"slice3.bmp", true},
                 {"clip.png", true},   {"img_0001.jpg", false}, {"avn.jpg", false}};
    for (const auto& c : cases) EXPECT_EQ(veltranname(c.name, "set1_"), c.generated) << c.name;
}
