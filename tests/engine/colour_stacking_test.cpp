// Colour-based stacking: the ranking of the target's channels, the depth codes, the distance
// rounding of one pixel, the strip, and whole runs on tiny frames held in memory.
#include <gtest/gtest.h>

#include "engine/colour_stacking.h"
#include "stacking_support.h"
#include "support/pictures.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

constexpr int B = 0, G = 1, R = 2;

std::uint32_t rgb(int r, int g, int b) { return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16; }

// Three 6 × 5 frames of one red level each: 100, 250 and 200; the third has a 3 × 3 block of
// pure red around (2, 2), so against pure red that one pixel's neighbourhood matches exactly.
MemoryFiles redSeries()
{
    MemoryFiles mem;
    mem.files["a.jpg"] = filled(6, 5, {0, 0, 100});
    mem.files["b.jpg"] = filled(6, 5, {0, 0, 250});
    Image c = filled(6, 5, {0, 0, 200});
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) c.setPixel(x, y, {0, 0, 255});
    mem.files["c.jpg"] = c;
    return mem;
}

}  // namespace

TEST(ColourStacking, ChannelsRankedWithTheirTies)
{
    struct Case {
        int r, g, b;
        ChannelRanking want;
    } cases[] = {
        {255, 0, 0, {R, B, G}},      // pure red: the B ≥ G branch with B < R
        {100, 100, 100, {B, G, R}},  // grey
        {50, 200, 10, {G, R, B}},    {10, 200, 50, {G, B, R}},  {200, 100, 0, {R, G, B}},
        {200, 200, 0, {R, G, B}},    {100, 0, 200, {B, R, G}},  {0, 0, 200, {B, G, R}},
        {0, 200, 200, {B, G, R}},  // blue and green tie: blue ranks first
    };
    for (const Case& c : cases)
        EXPECT_EQ(rankchannels(targetpixel(rgb(c.r, c.g, c.b))), c.want) << c.r << "," << c.g << "," << c.b;
}

TEST(ColourStacking, DepthCodesRoundHalvesToEven)
{
    EXPECT_EQ(colourcode(0, 3), 0);
    EXPECT_EQ(colourcode(1, 3), 85);
    EXPECT_EQ(colourcode(2, 3), 170);
    EXPECT_EQ(colourcode(1, 2), 128);  // 127.5
    EXPECT_EQ(colourcode(1, 6), 42);   // 42.5
    EXPECT_EQ(colourcode(5, 6), 212);  // 212.5
    EXPECT_EQ(colourcode(3, 4), 191);  // 191.25
    EXPECT_EQ(colourcode(1, 10), 26);  // 25.5
}

TEST(ColourStacking, DistancesOfOnePixelRoundAsTheCrossWeightedMean)
{
    // A 3 × 3 frame has the one inner pixel (1, 1). Target red 100, blue 50: q = red, r = blue.
    struct Case {
        int centre, cross;  // red of the centre and of its four neighbours
        int blueCentre, blueCross;
        int dq, dr;
    } const cases[] = {
        {100, 100, 50, 50, 0, 0},
        {101, 100, 50, 50, 1, 0},   // Eq = 4: (4 + 4) >> 3 = 1
        {99, 101, 50, 50, 0, 0},    // Eq = 0
        {100, 99, 50, 50, 1, 0},    // Eq = −4 → 1
        {100, 101, 50, 50, 1, 0},   // Eq = 4
        {100, 100, 53, 50, 0, 1},   // Er = 12: (12 + 4) >> 4 = 1
        {100, 100, 52, 50, 0, 0},   // Er = 8 → 0
        {100, 100, 50, 48, 0, 0},   // Er = −8 → 0
        {255, 255, 0, 0, 155, 25},  // far from the target: (1240 + 4) >> 3, (400 + 4) >> 4
    };
    const Image::Bgr target{50, 0, 100};
    const ChannelRanking rank = rankchannels(target);
    ASSERT_EQ(rank, (ChannelRanking{R, B, G}));
    for (const Case& c : cases) {
        Image frame = filled(3, 3, {std::uint8_t(c.blueCross), 0, std::uint8_t(c.cross)});
        frame.setPixel(1, 1, {std::uint8_t(c.blueCentre), 0, std::uint8_t(c.centre)});
        Image result = filled(3, 3, {1, 2, 3});
        Image index = filled(3, 3, {255, 255, 0});
        const DepthColourTable colours = machfarbcode();
        mergecolourframe(frame, target, rank, 85, result, index);
        EXPECT_EQ(index.pixel(1, 1), (Image::Bgr{std::uint8_t(c.dq), std::uint8_t(c.dr), 85})) << c.centre << " " << c.blueCentre;
        EXPECT_EQ(result.pixel(1, 1), frame.pixel(1, 1));
        const Image map = colourdepthmap(index, colours);
        EXPECT_EQ(map.pixel(1, 1), colours[85]);
        EXPECT_EQ(map.pixel(0, 0), (Image::Bgr{255, 255, 0}));
        // A later frame with the same distances does not replace it: the test is "below".
        mergecolourframe(frame, target, rank, 170, result, index);
        EXPECT_EQ(index.pixel(1, 1).r, 85);
        // Started with the frame instead, the pixel takes the same distances at once.
        Image start = frame;
        Image startIndex;
        startcolourstack(start, target, rank, 85, startIndex);
        EXPECT_EQ(startIndex, index);
        EXPECT_EQ(start, frame);
    }
}

TEST(ColourStacking, StripKeepsTheDominantChannelAndTheTargetsMargins)
{
    Image img(2, 1);
    img.setPixel(0, 0, {9, 7, 120});
    img.setPixel(1, 0, {200, 30, 40});
    Image red = img;
    stripnontarget(red, targetpixel(rgb(255, 0, 0)), rankchannels(targetpixel(rgb(255, 0, 0))));
    EXPECT_EQ(red.pixel(0, 0), (Image::Bgr{0, 0, 120}));
    EXPECT_EQ(red.pixel(1, 0), (Image::Bgr{0, 0, 40}));
    // Target (R 200, G 150, B 100): q = red, margins 50 (green) and 100 (blue).
    const Image::Bgr t = targetpixel(rgb(200, 150, 100));
    stripnontarget(img, t, rankchannels(t));
    EXPECT_EQ(img.pixel(0, 0), (Image::Bgr{20, 70, 120}));
    EXPECT_EQ(img.pixel(1, 0), (Image::Bgr{0, 0, 40}));
    // Grey: every channel takes the blue one.
    Image grey(1, 1);
    grey.setPixel(0, 0, {90, 10, 250});
    stripnontarget(grey, targetpixel(rgb(100, 100, 100)), rankchannels(targetpixel(rgb(100, 100, 100))));
    EXPECT_EQ(grey.pixel(0, 0), (Image::Bgr{90, 90, 90}));
}

TEST(ColourStacking, RunTakesTheClosestFrameKeepsTheBorderAndSavesResultAndMap)
{
    Workspace ws;
    ws.target_colour = rgb(255, 0, 0);
    ws.auto_save_depthmap = true;
    ws.stack_prepared = true;  // a focus stack's own stacks stay reusable
    MemoryFiles mem = redSeries();
    std::vector<std::string> list{"[_] old.jpg", "[X] a.jpg", "[_] note.jpg", "[X] b.jpg", "[X] c.jpg"};
    ws.marked_count = 3;
    const StackOutcome out = BnColorStartClick(ws, list, mem.hooks());

    ASSERT_TRUE(out.ran);
    EXPECT_EQ(out.frames_merged, 3);
    EXPECT_FALSE(out.stopped);
    const Image::Bgr unset{255, 255, 0};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool border = x == 0 || y == 0 || x == 5 || y == 4;
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            if (border) {
                EXPECT_EQ(ws.bmp_result.pixel(x, y), (Image::Bgr{0, 0, 100}));  // the first frame
                EXPECT_EQ(ws.bmp_depthindex.pixel(x, y), unset);
                EXPECT_EQ(ws.bmp_depthmap.pixel(x, y), unset);
            } else if (x == 2 && y == 2) {
                EXPECT_EQ(ws.bmp_result.pixel(x, y), (Image::Bgr{0, 0, 255}));
                EXPECT_EQ(ws.bmp_depthindex.pixel(x, y), (Image::Bgr{0, 0, 170}));
                EXPECT_EQ(ws.bmp_depthmap.pixel(x, y), ws.depth_colours[170]);
            } else {
                EXPECT_EQ(ws.bmp_result.pixel(x, y), (Image::Bgr{0, 0, 250}));
                EXPECT_EQ(ws.bmp_depthindex.pixel(x, y), (Image::Bgr{5, 0, 85}));
                EXPECT_EQ(ws.bmp_depthmap.pixel(x, y), ws.depth_colours[85]);
            }
        }
    // "Original" saves bitmaps; the map goes below the result.
    EXPECT_EQ(out.saved, (std::vector<std::string>{"vncol_r255_g0_b0.bmp", "vnmap_r255_g0_b0.bmp"}));
    EXPECT_EQ(list[0], "[_] vncol_r255_g0_b0.bmp");
    EXPECT_EQ(list[1], "[_] vnmap_r255_g0_b0.bmp");
    EXPECT_EQ(list.size(), 7u);
    EXPECT_EQ(mem.written["vncol_r255_g0_b0.bmp"], ws.bmp_result);
    EXPECT_EQ(mem.written["vnmap_r255_g0_b0.bmp"], ws.bmp_depthmap);
    EXPECT_EQ(ws.bmp_background, ws.bmp_result);
    EXPECT_TRUE(ws.result_ready && ws.depthmap_ready && ws.stack_prepared);
    EXPECT_FALSE(ws.background_prepared);
    EXPECT_EQ(ws.last_operation, 2);
    EXPECT_EQ(ws.stacked_count, 3);

    // Again with the strip and the original name: the same names are not listed twice.
    ws.strip_non_target = true;
    BnColorStartClick(ws, list, mem.hooks());
    EXPECT_EQ(list.size(), 7u);
    EXPECT_EQ(ws.bmp_result.pixel(0, 0), (Image::Bgr{0, 0, 100}));
    ws.original_name_option = true;
    ws.output_format = ".png";
    ws.auto_save_depthmap = false;
    const StackOutcome named = BnColorStartClick(ws, list, mem.hooks());
    EXPECT_EQ(named.saved, (std::vector<std::string>{"vncol_r255_g0_b0_a.png"}));
    EXPECT_EQ(list[0], "[_] vncol_r255_g0_b0_a.png");
}

TEST(ColourStacking, StopSavesTheFramesSoFar)
{
    Workspace ws;
    ws.target_colour = rgb(255, 0, 0);
    ws.output_format = ".jpg";
    MemoryFiles mem = redSeries();
    std::vector<std::string> list{"[X] a.jpg", "[X] b.jpg", "[X] c.jpg"};
    ws.host.process_events = [&ws] { ws.stop_requested = true; };
    const StackOutcome out = BnColorStartClick(ws, list, mem.hooks());
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.frames_merged, 1);
    EXPECT_EQ(ws.bmp_result, mem.files["a.jpg"]);
    EXPECT_EQ(out.saved, (std::vector<std::string>{"vncol_r255_g0_b0.jpg"}));
    EXPECT_TRUE(ws.result_ready);
}

TEST(ColourStacking, FramesOfAnotherSizeAreRefusedBeforeAnythingChanges)
{
    Workspace ws;
    ws.output_format = ".jpg";
    MemoryFiles mem = redSeries();
    mem.files["big.jpg"] = filled(8, 5, {0, 0, 0});
    std::vector<std::string> list{"[X] a.jpg", "[X] big.jpg", "[X] c.jpg"};
    const auto before = list;
    try {
        BnColorStartClick(ws, list, mem.hooks());
        FAIL() << "no refusal";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "big.jpg is 8 × 5 but the first frame is 6 × 5.");
    }
    EXPECT_EQ(list, before);
    EXPECT_TRUE(mem.loads.empty());
    EXPECT_TRUE(mem.written.empty());
    EXPECT_TRUE(ws.bmp_result.empty());
}

TEST(ColourStacking, UnreadableFramesAreLeftOutAndNamedOnce)
{
    Workspace ws;
    ws.target_colour = rgb(255, 0, 0);
    ws.output_format = ".jpg";
    MemoryFiles mem = redSeries();
    // b.jpg cannot be read: c.jpg must not be stacked as b's code, nor a copy of a merged twice.
    mem.files.erase("b.jpg");
    std::vector<std::string> list{"[X] a.jpg", "[X] b.jpg", "[X] c.jpg"};
    const StackOutcome out = BnColorStartClick(ws, list, mem.hooks());
    EXPECT_EQ(out.left_out, (std::vector<SkippedFile>{{"b.jpg", "not a picture"}}));
    EXPECT_EQ(out.message(), "b.jpg could not be read (not a picture) and was left out of the stack.");
    EXPECT_EQ(out.frames_merged, 2);
    EXPECT_EQ(ws.bmp_depthindex.pixel(2, 2).r, 170);
    // Every inner pixel is closer in c than in a; at the block's edge Eq = −55, at its corner −110.
    EXPECT_EQ(ws.bmp_depthindex.pixel(2, 1), (Image::Bgr{7, 0, 170}));
    EXPECT_EQ(ws.bmp_depthindex.pixel(1, 1), (Image::Bgr{14, 0, 170}));

    // Nothing marked: nothing happens.
    std::vector<std::string> none{"[_] a.jpg"};
    EXPECT_FALSE(BnColorStartClick(ws, none, mem.hooks()).ran);
}
