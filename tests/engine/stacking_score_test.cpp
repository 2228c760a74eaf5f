// Depth codes, the preference factor, the merging of frames into the running stacks and the
// weights that blend the three contrast scales.
#include <gtest/gtest.h>

#include <array>

#include "engine/pixgraph.h"
#include "stacking_support.h"

using namespace veltran;
using namespace veltran::testing;

TEST(DepthCode, RoundsHalvesToEvenFromTheExtendedStep)
{
    struct { int k, n, code; } cases[] = {
        {1, 2, 128}, {2, 2, 255}, {1, 10, 26}, {3, 10, 76}, {5, 10, 128}, {10, 10, 255}, {1, 7, 36},
        {1, 255, 1}, {27, 54, 127},  // 127.5 computed from the rounded step lies just below the half
    };
    for (auto c : cases) EXPECT_EQ(depthcode(c.k, c.n), c.code) << c.k << "/" << c.n;
}

TEST(Preference, FactorsOverTheDepthRange)
{
    StackingSettings s;
    struct { bool high, low; const char* v; std::uint8_t code; double factor; } cases[] = {
        {false, false, "30", 0, 0.950}, {false, false, "30", 255, 1.050}, {true, false, "30", 0, 1.249},
        {true, false, "30", 255, 0.749}, {false, true, "30", 0, 0.651},   {false, true, "30", 255, 1.351},
        {true, true, "30", 0, 0.651},  // the two boxes exclude each other; "low frames" wins
        {false, false, "x", 127, 1.0},  // the value is not read without a box
    };
    for (auto c : cases) {
        s.prefer_high = c.high;
        s.prefer_low = c.low;
        s.preference = c.v;
        EXPECT_NEAR(contrastfactor(c.code, preference(s)), c.factor, 0.0005) << c.high << c.low << int(c.code);
    }
    s.prefer_high = true;
    s.preference = "3o";
    EXPECT_THROW(preference(s), UserError);
}

TEST(ScaleWeights, FixedFiltersAndSmartSharing)
{
    const ScaleWeights fixed[] = {{220, 35, 0}, {165, 90, 0}, {110, 145, 0}, {55, 200, 0}, {0, 255, 0},
                                  {60, 155, 40}, {40, 135, 80}, {20, 115, 120}, {0, 95, 160}, {0, 0, 255},
                                  {0, 0, 255}, {0, 0, 255}, {0, 0, 255}};
    for (int f = 1; f <= 13; ++f) EXPECT_EQ(fixedweights(f), fixed[f - 1]) << f;

    struct { int o, t, m; ScaleWeights w; } smart[] = {
        {20, 0, 99, {255, 0, 0}},   // 20·256 / 20 = 256 is held at 255
        {8, 8, 50, {128, 127, 0}},  // o + t = 16: fine and medium share by score
        {0, 0, 0, {255, 0, 0}},     // flat: all to the fine stack
        {2, 3, 10, {71, 42, 142}},  // u = 18
        {0, 0, 255, {0, 0, 255}},
    };
    for (auto c : smart) EXPECT_EQ(smartweights(c.o, c.t, c.m), c.w) << c.o << "," << c.t << "," << c.m;
}

TEST(BlendScales, FixedFilterFiveIsTheMediumStackScaled)
{
    Workspace ws;
    Image a(9, 4), b(9, 4), c(9, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) {
            a.setPixel(x, y, {std::uint8_t(x * 30), std::uint8_t(y * 60), 7});
            b.setPixel(x, y, {std::uint8_t(255 - x * 20), std::uint8_t(x * y), 255});
            c.setPixel(x, y, {1, 2, std::uint8_t(x + y)});
        }
    ws.bmp_stack_fine = a;
    ws.bmp_stack_mid = b;
    ws.bmp_stack_coarse = c;
    // Scores from the blue bytes, depth codes from the red ones.
    auto plane = [](const Image& img, int channel) {
        Image p(img.width(), img.height(), PixelFormat::Grey8);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) p.row(y)[x] = img.row(y)[3 * x + channel];
        return p;
    };
    ws.bmp_score_fine = plane(c, 0);
    ws.bmp_score_mid = plane(a, 0);
    ws.bmp_score_coarse = plane(b, 0);
    ws.bmp_depth_fine = plane(c, 2);
    ws.bmp_depth_mid = plane(a, 2);
    ws.bmp_depth_coarse = plane(b, 2);
    blendscales(ws, false, 5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) {
            const auto m = b.pixel(x, y);
            EXPECT_EQ(ws.bmp_result.pixel(x, y), (Image::Bgr{std::uint8_t(m.b * 255 >> 8), std::uint8_t(m.g * 255 >> 8),
                                                             std::uint8_t(m.r * 255 >> 8)}));
            // The depth index: weighted scores and codes; green stays the medium stack's.
            const auto d = ws.bmp_depthindex.pixel(x, y);
            EXPECT_EQ(d.b, a.pixel(x, y).b * 255 >> 8);
            EXPECT_EQ(d.g, m.g);
            EXPECT_EQ(d.r, a.pixel(x, y).r * 255 >> 8);
        }
}

namespace {
Image texture(int w, int h, int salt)
{
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto v = std::uint8_t((x * 37 + y * 91 + salt) * (x + 3 * y + salt) % 251);
            img.setPixel(x, y, {v, std::uint8_t(255 - v), std::uint8_t((v * 7) & 255)});
        }
    return img;
}
}  // namespace

TEST(ScoreFrame, SecondIdenticalFrameChangesNoScaleButEntersTheTopThree)
{
    Workspace ws;
    quiet(ws);
    MemoryFiles mem;
    const Image frame = texture(40, 32, 1);
    mem.files = {{"a.jpg", frame}, {"b.jpg", frame}};
    std::vector<std::string> list = {"[X] a.jpg", "[X] b.jpg"};
    // The top three scores live only during the loading pass: kept as each merged frame is shown.
    Image top3;
    StackHooks hooks = mem.hooks();
    hooks.show_result = [&](const Image&) {
        if (!ws.bmp_top3.empty()) top3 = ws.bmp_top3;
    };
    BnGoStackClick(ws, list, hooks);

    Image map;
    contrastmap(frame, map, contrastfactor(255, -0.1L), 5);
    Image map2;
    contrastmap(frame, map2, contrastfactor(128, -0.1L), 5);
    int entered = 0;
    for (int y = 5; y < 27; ++y)
        for (int x = 5; x < 35; ++x) {
            const auto m = [&](const Image& mp, int dx, int dy, int c) { return int(mp.row(y + dy)[3 * (x + dx) + c]); };
            const int C = (4 * m(map, 0, 0, 0) + m(map, -1, -1, 0) + m(map, 1, -1, 0) + m(map, -1, 1, 0) + m(map, 1, 1, 0)) >> 3;
            const int scales[3] = {C, m(map, 0, 0, 1), m(map, 0, 0, 2)};
            const Image* stacks[3] = {&ws.bmp_stack_fine, &ws.bmp_stack_mid, &ws.bmp_stack_coarse};
            const Image* scores[3] = {&ws.bmp_score_fine, &ws.bmp_score_mid, &ws.bmp_score_coarse};
            const Image* depths[3] = {&ws.bmp_depth_fine, &ws.bmp_depth_mid, &ws.bmp_depth_coarse};
            const auto p = frame.pixel(x, y);
            for (int s = 0; s < 3; ++s) {
                const bool taken = scales[s] >= 2;
                EXPECT_EQ(scores[s]->row(y)[x], taken ? (255 * scales[s]) >> 8 : 0) << x << "," << y << " scale " << s;
                EXPECT_EQ(depths[s]->row(y)[x], taken ? 254 : 0);
                const Image::Bgr scaled{std::uint8_t(p.b * 255 >> 8), std::uint8_t(p.g * 255 >> 8),
                                        std::uint8_t(p.r * 255 >> 8)};
                EXPECT_EQ(stacks[s]->pixel(x, y), taken ? scaled : p);
            }
            // Top three: the first frame is best (weight 6/8 of code 255), the second enters
            // second best (3/8 new, 5/8 old).
            const int C2 = (4 * m(map2, 0, 0, 0) + m(map2, -1, -1, 0) + m(map2, 1, -1, 0) + m(map2, -1, 1, 0) +
                            m(map2, 1, 1, 0)) >> 3;
            const int Q1 = (2 * C + m(map, 0, 0, 1)) / 3, Q2 = (2 * C2 + m(map2, 0, 0, 1)) / 3;
            if (Q1 > 4 && Q2 > 4 && Q2 <= Q1) {
                ++entered;
                EXPECT_EQ(top3.pixel(x, y), (Image::Bgr{0, std::uint8_t(Q2), std::uint8_t(Q1)}));
                EXPECT_EQ(ws.bmp_weighted_depth.row(y)[x], (5 * 191 + 3 * 128 + 4) >> 3);
                EXPECT_EQ(ws.bmp_weighted.pixel(x, y), p);
            }
        }
    EXPECT_GT(entered, 100);
}

TEST(ScoreFrame, FiveMarginIsNeverScoredAndKeepsTheBottomFrame)
{
    Workspace ws;
    quiet(ws);
    MemoryFiles mem;
    Image flat(30, 24);
    fillbmp(flat, 0xC89664);  // red 100, green 150, blue 200
    Image top = texture(30, 24, 5);
    mem.files = {{"top.jpg", top}, {"flat.jpg", flat}};
    std::vector<std::string> list = {"[X] top.jpg", "[X] flat.jpg"};
    BnGoStackClick(ws, list, mem.hooks());
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool border = x < 5 || y < 5 || x >= 25 || y >= 19;
            if (!border) continue;
            for (const Image* st : {&ws.bmp_stack_fine, &ws.bmp_stack_mid, &ws.bmp_stack_coarse})
                EXPECT_EQ(st->pixel(x, y), flat.pixel(x, y)) << x << "," << y;
            EXPECT_EQ(ws.bmp_score_fine.pixel(x, y), (Image::Bgr{0, 0, 0}));
        }

}

// Flat frames: every contrast is 0, so no score or depth is ever set, the Smart filter gives
// everything to the fine stack (scaled by 255/256), and inside the 15-pixel border the depth
// map replaces every pixel by the background (also scaled by 255/256), codes it 127 and leaves
// it grey.
TEST(ScoreFrame, FlatSeriesKeepsScoreZeroAndTakesTheBackground)
{
    Workspace ws;
    quiet(ws);
    MemoryFiles mem;
    Image flat(40, 36);
    fillbmp(flat, 0xC89664);
    mem.files = {{"a.jpg", flat}, {"b.jpg", flat}};
    std::vector<std::string> list = {"[X] a.jpg", "[X] b.jpg"};
    BnGoStackClick(ws, list, mem.hooks());
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inner = x >= 15 && y >= 15 && x < 25 && y < 21;
            // Outside: the fine stack · 255 >> 8; inside: the background (the same flat colour)
            // · 255 >> 8.
            EXPECT_EQ(ws.bmp_result.pixel(x, y), (Image::Bgr{199, 149, 99}));
            EXPECT_EQ(ws.bmp_score_fine.pixel(x, y), (Image::Bgr{0, 0, 0}));
            EXPECT_EQ(ws.bmp_depthindex.pixel(x, y).r, inner ? 127 : 0);
            EXPECT_EQ(ws.bmp_depthmap.pixel(x, y), (Image::Bgr{127, 127, 127}));
        }
}

// The first frame set up row by row gives the same stacks as copying it into them, clearing
// the scores and merging it, whatever the pictures held before (another size, other bytes).
TEST(ScoreFrame, StartStacksEqualsCopyClearAndMerge)
{
    struct Case {
        int w, h, mapScale;
    };
    for (const Case c : {Case{40, 32, 1}, Case{64, 48, 2}, Case{10, 8, 1}, Case{11, 30, 1}}) {
        const Image frame = texture(c.w, c.h, 3);
        ContrastPlanes map;
        if (c.mapScale == 2) {
            Image half;
            halfsize(frame, half);
            contrastplanes(half, map, contrastfactor(200, -0.1L), 5);
        } else {
            contrastplanes(frame, map, contrastfactor(200, -0.1L), 5);
        }
        Workspace expected;
        for (Image* img : {&expected.bmp_stack_fine, &expected.bmp_stack_mid, &expected.bmp_stack_coarse,
                           &expected.bmp_weighted})
            *img = frame;
        for (Image* img : {&expected.bmp_score_fine, &expected.bmp_score_mid, &expected.bmp_score_coarse,
                           &expected.bmp_depth_fine, &expected.bmp_depth_mid, &expected.bmp_depth_coarse,
                           &expected.bmp_weighted_depth})
            img->resize(c.w, c.h, PixelFormat::Grey8);
        expected.bmp_top3.resize(c.w, c.h);
        scoreframe(expected, map, 200, frame, 1);

        Workspace started;
        for (Image* img : {&started.bmp_stack_fine, &started.bmp_score_mid, &started.bmp_top3, &started.bmp_weighted})
            *img = texture(c.w + 3, c.h + 1, 9);
        startstacks(started, map, 200, frame, 1);
        const char* names[] = {"stack fine", "stack mid",  "stack coarse", "score fine",     "score mid", "score coarse",
                               "depth fine", "depth mid",  "depth coarse", "weighted",       "weighted depth", "top3"};
        auto running = [](const Workspace& w) {
            return std::array<const Image*, 12>{&w.bmp_stack_fine, &w.bmp_stack_mid,  &w.bmp_stack_coarse,
                                                &w.bmp_score_fine, &w.bmp_score_mid,  &w.bmp_score_coarse,
                                                &w.bmp_depth_fine, &w.bmp_depth_mid,  &w.bmp_depth_coarse,
                                                &w.bmp_weighted,   &w.bmp_weighted_depth, &w.bmp_top3};
        };
        const auto a = running(expected), b = running(started);
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE(*a[i] == *b[i]) << names[i] << " at " << c.w << " × " << c.h;
    }
}
