// Alignment of one frame: the mismatch measure, the search and the transform of the frame.
#include <gtest/gtest.h>

#include "align_support.h"
#include "engine/align.h"
#include "engine/pixgraph.h"
#include "engine/workspace.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

Image grey(const Image& img)
{
    Image g;
    greybmp(img, g);
    return g;
}

AlignState stateWith(bool resize, bool rotation)
{
    Workspace ws;
    ws.resize_during_alignment = resize;
    ws.correct_rotation = rotation;
    AlignState st;
    st.dx = 9;  // resetalign clears what a former series left
    st.a = 1.5;
    resetalign(st, ws);
    return st;
}

}  // namespace

TEST(Resetalign, TakesTheOptionsAndClearsTheState)
{
    const AlignState st = stateWith(false, true);
    EXPECT_FALSE(st.options.resize);
    EXPECT_TRUE(st.options.rotation);
    EXPECT_EQ(st.dx, 0);
    EXPECT_EQ(st.dy, 0);
    EXPECT_EQ(st.s, 0.0);
    EXPECT_EQ(st.a, 0.0);
}

TEST(Matcherror, CountsOnlyTheGridInsideTheTenPercentMargins)
{
    // 100 × 100: a 51 × 51 grid with steps of 2, rows 4..46 at y = 8..92. Points of odd rows
    // sit half a step (one pixel) to the right, so row i samples x = 2j + (i mod 2). The margins
    // keep 10 < x, y < 90: 20 even rows of 39 points (12..88) and 19 odd rows of 40 (11..89).
    constexpr std::uint32_t kPoints = 20 * 39 + 19 * 40;
    Image a(100, 100, PixelFormat::Grey8), b(100, 100, PixelFormat::Grey8);
    EXPECT_EQ(matcherror(a, b, 0, 0, 0.0, 0.0, false), 0u);
    b.fillBytes(1);
    EXPECT_EQ(matcherror(a, b, 0, 0, 0.0, 0.0, false), kPoints);
    EXPECT_EQ(matcherror(a, b, 0, 0, 0.0, 0.0, true), kPoints);

    // Differences that no sample point sees: the margins, and every pixel off the grid.
    auto sampled = [](int x, int y) { return y % 2 == 0 && x % 2 == (y / 2) % 2; };
    Image c(100, 100, PixelFormat::Grey8);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool margin = x <= 10 || x >= 90 || y <= 10 || y >= 90;
            if (margin || !sampled(x, y)) c.row(y)[x] = 200;
        }
    EXPECT_EQ(matcherror(a, c, 0, 0, 0.0, 0.0, false), 0u);
    // Row 14 is grid row 7, an odd one: (13, 14) is sampled, (12, 14) is not.
    Image d(100, 100, PixelFormat::Grey8);
    d.row(14)[12] = 50;
    EXPECT_EQ(matcherror(a, d, 0, 0, 0.0, 0.0, false), 0u);
    d.row(14)[13] = 50;
    EXPECT_EQ(matcherror(a, d, 0, 0, 0.0, 0.0, false), 50u);
}

TEST(Matcherror, ComparesWithTheMovedScaledAndTurnedPosition)
{
    Image ref(100, 100, PixelFormat::Grey8), img(100, 100, PixelFormat::Grey8);
    ref.row(52)[50] = 80;  // a sample point near the centre (grid row 26, an even one)
    struct Case {
        int dx, dy;
        double s, a;
        bool rotation;
        int x, y;  // where the point reads img
    } cases[] = {
        {0, 0, 0.0, 0.0, false, 50, 52},
        {3, -2, 0.0, 0.0, false, 53, 50},
        // Scaled about the centre (50, 50) by 1 − s: (50 + 2 − 50)·0.5 + 50 = 51, (52 − 50)·0.5 + 50 = 51.
        {2, 0, 0.5, 0.0, false, 51, 51},
        // Turned by 90° about the centre: (u, v) = (4, 2) goes to (−2, 4).
        {4, 0, 0.0, 90.0, true, 48, 54},
        // The angle is ignored while rotation is off.
        {4, 0, 0.0, 90.0, false, 54, 52},
    };
    for (const auto& c : cases) {
        Image probe = img;
        probe.row(c.y)[c.x] = 80;
        const std::uint32_t without = matcherror(ref, img, c.dx, c.dy, c.s, c.a, c.rotation);
        const std::uint32_t with = matcherror(ref, probe, c.dx, c.dy, c.s, c.a, c.rotation);
        EXPECT_EQ(without - with, 80u) << c.dx << " " << c.dy << " " << c.s << " " << c.a;
    }
}

TEST(Matcherror, SkipsPointsThatLandOutsideThePicture)
{
    // Moved by more than the margin, the far points find no pixel and are left out rather
    // than read outside or compared with the edge.
    Image a(100, 100, PixelFormat::Grey8), b(100, 100, PixelFormat::Grey8);
    b.fillBytes(1);
    const std::uint32_t all = matcherror(a, b, 0, 0, 0.0, 0.0, false);
    const std::uint32_t moved = matcherror(a, b, 30, 0, 0.0, 0.0, false);
    EXPECT_LT(moved, all);
    EXPECT_GT(moved, 0u);
    EXPECT_EQ(matcherror(a, b, 1000, 1000, 0.0, 0.0, false), 0u);
}

TEST(Alignsearch, IdenticalFramesMoveNothingAndStopAfterThreeRounds)
{
    const Image g = grey(renderFrame(160, 120, {}));
    for (const bool rotation : {false, true}) {
        AlignState st = stateWith(true, rotation);
        const AlignSteps steps = alignsearch(st, g, g);
        EXPECT_EQ(steps.rounds, 3);
        EXPECT_EQ(st.dx, 0);
        EXPECT_EQ(st.dy, 0);
        EXPECT_EQ(st.s, 0.0);
        EXPECT_EQ(st.a, 0.0);
        // Shift steps 3.0 → 1.8 → 1.08, then no more shrinking; the scale step shrinks twice.
        EXPECT_NEAR(double(steps.sy), 1.08, 1e-12);
        EXPECT_NEAR(double(steps.sx), 1.08, 1e-12);
        const double diag = std::nearbyint(std::sqrt(std::pow(0.9 * 160, 2) + std::pow(0.9 * 120, 2)));
        EXPECT_NEAR(double(steps.ss) * diag, 2.52, 1e-12);
        // The angle step shrinks every round without a floor, and only while rotation is on.
        EXPECT_NEAR(double(steps.sa), rotation ? 0.55 * 0.6 * 0.6 * 0.6 : 0.55, 1e-12);
    }
}

TEST(Alignimage, IdenticalFramesLeaveTheFrameAsItIs)
{
    const Image ref = renderFrame(160, 120, {});
    for (const bool resize : {false, true}) {
        AlignState st = stateWith(resize, true);
        Image img = ref;
        alignimage(st, ref, img, false);
        EXPECT_EQ(img, ref);
        EXPECT_EQ(st.dx, 0);
        EXPECT_EQ(st.s, 0.0);
        EXPECT_EQ(st.a, 0.0);
    }
}

TEST(Alignimage, FrameShiftedFivePixelsRightIsMovedBackLeft)
{
    // The frame shows the scene 5 pixels further right. The shift steps go 3, 2 (1.8 rounded)
    // and 1 (1.08 rounded), and the search ends two rounds after its last move, so it lands
    // on 5 or next to it; the content then moves left by what it found.
    const Image ref = renderFrame(200, 150, {});
    const Image shifted = renderFrame(200, 150, {-5.0, 0.0, 1.0, 0.0});
    for (const bool resize : {false, true}) {
        AlignState st = stateWith(resize, false);
        AlignState found = st;
        alignsearch(found, grey(ref), grey(shifted));
        EXPECT_NEAR(found.dx, 5, 1);
        EXPECT_EQ(found.dy, 0);
        Image img = shifted;
        alignimage(st, ref, img, false);
        Image expected = shifted;
        if (found.s != 0.0) zoombmp(expected, 1.0 + found.s, 1.0 + found.s);
        shiftbmp(expected, found.dx, 0);
        EXPECT_EQ(img, expected);
    }
}

TEST(Alignimage, WholeStepShiftsAreFoundExactly)
{
    // Shifts the trial steps reach exactly (resize off, so the scale trials cannot take a
    // detour): the frame afterwards is the reference, except the strip the content moved away
    // from, which keeps the frame's own pixels.
    const Image ref = renderFrame(200, 150, {});
    struct Case {
        double sceneX, sceneY;  // where the frame looks, relative to the reference
        int dx, dy;             // what the search finds: content moves left by dx, up by dy
    } cases[] = {{-6, 0, 6, 0}, {0, 3, 0, -3}, {3, -6, -3, 6}};
    for (const auto& c : cases) {
        const Image shifted = renderFrame(200, 150, {c.sceneX, c.sceneY, 1.0, 0.0});
        {
            AlignState st = stateWith(false, false);
            Image img = shifted;
            alignimage(st, ref, img, false);
            Image expected = shifted;
            shiftbmp(expected, c.dx, c.dy);
            ASSERT_EQ(img, expected) << c.dx << "," << c.dy;
            // Where the content came from inside the frame, it is the reference.
            for (int y = std::max(0, -c.dy); y < std::min(150, 150 - c.dy); ++y)
                for (int x = std::max(0, -c.dx); x < std::min(200, 200 - c.dx); ++x)
                    ASSERT_EQ(img.pixel(x, y), ref.pixel(x, y)) << x << "," << y;
            // The next search starts half a move further, rounded with halves to even.
            EXPECT_EQ(st.dx, int(std::nearbyint(1.5 * c.dx))) << c.dx;
            EXPECT_EQ(st.dy, int(std::nearbyint(1.5 * c.dy))) << c.dy;
            EXPECT_EQ(st.s, 0.0);
        }
    }
}

TEST(Alignimage, HalvedSearchMovesByTwiceTheSearchPixels)
{
    // At half size a 6-pixel shift is 3 search pixels; the frame moves by 2 · 3.
    const Image ref = renderFrame(240, 180, {});
    const Image shifted = renderFrame(240, 180, {0.0, 6.0, 1.0, 0.0});
    AlignState st = stateWith(false, false);
    Image img = shifted;
    alignimage(st, ref, img, true);
    // Content moved down by 6: the top six rows keep the frame's own pixels.
    for (int y = 6; y < 180; ++y)
        for (int x = 0; x < 240; ++x) ASSERT_EQ(img.pixel(x, y), ref.pixel(x, y)) << x << "," << y;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 240; ++x) ASSERT_EQ(img.pixel(x, y), shifted.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(st.dy, -4);  // round(−3 − 1.5) = −4 (halves to even)
}

TEST(Alignimage, RotationOffLeavesTheAngleAlone)
{
    // A turned frame: with rotation off neither the angle nor its step ever changes.
    const Image ref = renderFrame(200, 150, {});
    const Image turned = renderFrame(200, 150, {0.0, 0.0, 1.0, 1.0});
    AlignState st = stateWith(true, false);
    st.a = 0.25;  // whatever it holds stays
    const AlignSteps steps = alignsearch(st, grey(ref), grey(turned));
    EXPECT_EQ(st.a, 0.25);
    EXPECT_EQ(steps.sa, 0.55L);

    // With rotation on the search finds the turn back (within a fraction of a degree).
    AlignState on = stateWith(true, true);
    alignsearch(on, grey(ref), grey(turned));
    EXPECT_NEAR(on.a, -1.0, 0.25);
}

TEST(Alignimage, ExtrapolatesTheStateForTheNextFrame)
{
    // A frame turned by 1° and enlarged by 2 %: the search turns it back and shrinks it;
    // afterwards the angle goes 30 % further and the scale change is halved, so a steady drift
    // starts the next search near its answer.
    const Image ref = renderFrame(240, 180, {});
    const Image img0 = renderFrame(240, 180, {0.0, 0.0, 1.02, 1.0});
    AlignState search = stateWith(true, true);
    alignsearch(search, grey(ref), grey(img0));
    AlignState st = stateWith(true, true);
    Image img = img0;
    alignimage(st, ref, img, false);
    EXPECT_EQ(st.s, 0.5 * search.s);
    EXPECT_DOUBLE_EQ(st.a, search.a + 0.3 * search.a);
    EXPECT_NEAR(search.s, -0.02, 0.01);
    EXPECT_NEAR(search.a, -1.0, 0.25);
    // The frame now matches the reference near its corners, to the search's final scale step
    // (which moves the corners by about a pixel).
    EXPECT_LE(cornerMisfit(ref, img), 1.5);
    EXPECT_GT(cornerMisfit(ref, img0), 3.0);
}

TEST(Alignimage, SameBytesAsTheStepsBuiltFromThePrimitives)
{
    // alignimage reads the grey pictures only where the search looks and transforms whole
    // frames its own faster way; the result must be what the plain steps give: greybmp,
    // halfsize, alignsearch, zoombmp, rotatebmp, shiftbmp and the extrapolation.
    struct Case {
        int w, h;
        CameraPose pose;
        bool halve, resize, rotation;
    } cases[] = {
        {201, 151, {4.3, -2.2, 1.01, 0.0}, false, true, false},
        {201, 151, {4.3, -2.2, 1.01, 0.7}, true, true, true},
        {160, 120, {-7.0, 3.0, 0.99, -0.5}, true, false, true},
        {163, 97, {1.5, 6.5, 1.004, 0.3}, false, true, true},
    };
    for (const auto& c : cases) {
        const Image ref = renderFrame(c.w, c.h, {});
        const Image frame = renderFrame(c.w, c.h, c.pose);
        Workspace ws;
        ws.resize_during_alignment = c.resize;
        ws.correct_rotation = c.rotation;
        AlignState st;
        resetalign(st, ws);
        st.dx = 1;  // a start carried over from a former frame
        st.s = 0.002;
        st.a = 0.1;
        AlignState plain = st;

        Image got = frame;
        alignimage(st, ref, got, c.halve);

        Image gr = grey(ref), gi = grey(frame);
        if (c.halve) {
            halfsize(gr, gr);
            halfsize(gi, gi);
        }
        const AlignState start = plain;
        alignsearch(plain, gr, gi);
        Image expected = frame;
        if (c.resize) zoombmp(expected, 1.0 + plain.s, 1.0 + plain.s);
        if (c.rotation) rotatebmp(expected, c.w / 2, c.h / 2, plain.a);
        const int f = c.halve ? 2 : 1;
        shiftbmp(expected, f * plain.dx, f * plain.dy);
        EXPECT_EQ(got, expected) << c.w << "×" << c.h;
        EXPECT_EQ(st.dx, int(std::nearbyint(plain.dx + 0.5 * (plain.dx - start.dx))));
        EXPECT_EQ(st.dy, int(std::nearbyint(plain.dy + 0.5 * (plain.dy - start.dy))));
        EXPECT_EQ(st.s, 0.5 * plain.s);
        EXPECT_EQ(st.a, double(plain.a + 0.3L * (plain.a - start.a)));
    }
}

TEST(Alignimage, AJumpOfFifteenPixelsIsFoundWithinTheEightRounds)
{
    // Five moves of 3 search pixels at full size, three at half size; the frame then meets the
    // reference to about a search pixel (with resize on, the scale trials may take a step too).
    const Image ref = renderFrame(320, 240, {});
    struct Case {
        double sceneX, sceneY;
        bool halve;
    } cases[] = {{15, 0, false}, {-10.6, 10.6, false}, {0, -15, true}, {12, 9, true}};
    for (const auto& c : cases)
        for (const bool resize : {false, true}) {
            const Image frame = renderFrame(320, 240, {c.sceneX, c.sceneY, 1.0, 0.0});
            AlignState st = stateWith(resize, false);
            Image img = frame;
            alignimage(st, ref, img, c.halve);
            EXPECT_LE(cornerMisfit(ref, img), c.halve ? 2.0 : 1.0) << c.sceneX << "," << c.sceneY << " " << resize;
        }
}
