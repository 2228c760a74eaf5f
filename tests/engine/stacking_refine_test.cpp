// The final stages on hand-made working pictures: noise suppression, patches, the depth map,
// the weighted-average mix and the depth colours.
#include <gtest/gtest.h>

#include <cstdlib>

#include "stacking_support.h"
#include "support/pictures.h"

using namespace veltran;

namespace {

using veltran::testing::filled;

// A depth index of pseudo-random scores and codes, with flat stretches so patches form.
Image randomIndex(int w, int h, unsigned seed)
{
    Image img(w, h);
    unsigned s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            const std::uint8_t score = ((s >> 16) % 3 == 0) ? std::uint8_t((s >> 8) % 12) : std::uint8_t((s >> 4) % 256);
            img.setPixel(x, y, {score, 0, std::uint8_t((s >> 20) & 255)});
        }
    return img;
}

// The patch rule pixel by pixel, reading a copy, for comparison with the engine's sums.
Image patchesByHand(const Image& index, int r, int d)
{
    Image out = index;
    const int R = std::abs(r), w = index.width(), h = index.height();
    for (int y = R; y < h - R; ++y)
        for (int x = R; x < w - R; ++x) {
            const int blue = index.pixel(x, y).b;
            long S = 0, T = 0, weak = 0;
            for (int j = -R; j <= R; ++j)
                for (int i = -R; i <= R; ++i) {
                    if (i * i + j * j > R * R) continue;
                    const auto q = index.pixel(x + i, y + j);
                    if (q.b >= 1 && q.b < d) ++weak;
                    if (q.b >= d) S += q.b, T += q.b * q.r;
                }
            auto p = out.pixel(x, y);
            if (r < 0 && blue >= d && weak > 0) p.b = std::uint8_t(d - 1), p.r = 127;
            if (r > 0 && blue <= d && S > 0) p.b = std::uint8_t(d + 1), p.r = std::uint8_t((T + S / 2) / S);
            out.setPixel(x, y, p);
        }
    return out;
}

}  // namespace

TEST(ReshapePatches, NarrowsAndWidensByTheDisc)
{
    struct { int r, t; } cases[] = {{-3, 2}, {-1, 6}, {1, 2}, {2, 6}, {5, 3}, {-10, 30}, {10, 2}};
    for (auto c : cases) {
        Workspace ws;
        ws.bmp_depthindex = randomIndex(37, 29, unsigned(c.r * 100 + c.t));
        const Image expected = patchesByHand(ws.bmp_depthindex, c.r, 3 * c.t);
        ASSERT_NE(expected, ws.bmp_depthindex);
        reshapepatches(ws, c.r, c.t);
        EXPECT_EQ(ws.bmp_depthindex, expected) << "r " << c.r << " t " << c.t;
    }
}

TEST(SuppressNoise, BlendsLowScoresAndSmoothsTheIndexInPlace)
{
    Workspace ws;
    const int w = 20, h = 16;
    ws.bmp_result = filled(w, h, {200, 100, 50});
    ws.bmp_stack_coarse = filled(w, h, {0, 0, 0});
    ws.bmp_background = filled(w, h, {100, 100, 100});
    // Only row 5 scores below b = 25 (noise 1), so only its pixels change, and (5, 5) scores
    // above it and stays.
    ws.bmp_depthindex = filled(w, h, {200, 0, 200});
    for (int x = 0; x < w; ++x) ws.bmp_depthindex.setPixel(x, 5, {10, 0, 10});
    ws.bmp_depthindex.setPixel(5, 5, {100, 0, 100});
    suppressnoise(ws, 1);
    // (7, 5) reads (5, 5) and (9, 5) as they are: (2·800 + 3·(100 + 10 + 400) + 4·10) div 24.
    // (9, 5) reads (7, 5) already smoothed (132, not 10): the pass runs in place.
    struct { int x, y, v; } cases[] = {{5, 5, 100}, {7, 5, 132}, {9, 5, 136}, {7, 3, 200}, {7, 7, 200}, {2, 5, 10}};
    for (auto c : cases) {
        EXPECT_EQ(ws.bmp_depthindex.pixel(c.x, c.y).b, c.v) << c.x << "," << c.y;
        EXPECT_EQ(ws.bmp_depthindex.pixel(c.x, c.y).r, c.v) << c.x << "," << c.y;
    }
    // s = 10: h = 102, l = 61, m = 92; rows and pixels 0..2 are outside the pass.
    EXPECT_EQ(ws.bmp_result.pixel(12, 5), (Image::Bgr{(102 * 200 + 92 * 100) >> 8, (102 * 100 + 92 * 100) >> 8,
                                                       (102 * 50 + 92 * 100) >> 8}));
    for (auto p : {std::pair{2, 5}, std::pair{5, 5}, std::pair{12, 7}})
        EXPECT_EQ(ws.bmp_result.pixel(p.first, p.second), (Image::Bgr{200, 100, 50}));

    // Noise 30: b = 170, so a score of 169 is blended and one of 170 is not.
    Workspace ws30;
    ws30.bmp_result = filled(w, h, {200, 100, 50});
    ws30.bmp_stack_coarse = filled(w, h, {0, 0, 0});
    ws30.bmp_background = filled(w, h, {0, 0, 0});
    ws30.bmp_depthindex = filled(w, h, {170, 0, 0});
    ws30.bmp_depthindex.setPixel(9, 9, {169, 0, 0});
    suppressnoise(ws30, 30);
    EXPECT_EQ(ws30.bmp_result.pixel(9, 8), (Image::Bgr{200, 100, 50}));
    EXPECT_NE(ws30.bmp_result.pixel(9, 9), (Image::Bgr{200, 100, 50}));
}

TEST(DepthMap, ColoursReliablePixelsInsideTheBorder)
{
    // Score and code per column; noise sets the threshold 3·t.
    struct { int noise; std::uint8_t s, c; bool coloured; } cases[] = {
        {30, 90, 40, false}, {30, 91, 40, true}, {30, 0, 255, true},  // code 255 is always coloured
        {0, 1, 60, true},    {0, 0, 60, false},  {1, 3, 200, false}, {1, 4, 200, true},
    };
    for (auto c : cases) {
        Workspace ws;
        const int w = 40, h = 36;
        ws.bmp_result = filled(w, h, {200, 100, 50});
        ws.bmp_background = filled(w, h, {10, 20, 30});
        ws.bmp_depthindex = filled(w, h, {c.s, 9, c.c});
        makedepthmap(ws, c.noise, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inner = x >= 15 && y >= 15 && x < w - 15 && y < h - 15;
                const auto m = ws.bmp_depthmap.pixel(x, y);
                if (inner && c.coloured) {
                    EXPECT_EQ(m, ws.depth_colours[c.c]);
                    EXPECT_EQ(ws.bmp_result.pixel(x, y), (Image::Bgr{200, 100, 50}));
                } else {
                    EXPECT_EQ(m, (Image::Bgr{127, 127, 127})) << x << "," << y;
                }
                if (inner && !c.coloured) {
                    const int thr = 3 * c.noise, s = c.s;
                    const unsigned hh = unsigned(s * s * 256 / (thr * thr + s * s + 1));
                    EXPECT_EQ(ws.bmp_result.pixel(x, y).b, (hh * 200 + (255 - hh) * 10) >> 8);
                    EXPECT_EQ(ws.bmp_depthindex.pixel(x, y).r, 127);
                }
            }
    }
}

TEST(DepthMap, WeightedAverageMixesTheTopThreeStack)
{
    Workspace ws;
    const int w = 40, h = 36;
    ws.bmp_result = filled(w, h, {200, 100, 50});
    ws.bmp_background = filled(w, h, {10, 20, 30});
    ws.bmp_depthindex = filled(w, h, {255, 0, 40});
    ws.bmp_weighted = filled(w, h, {1, 2, 3});
    ws.bmp_weighted_depth = Image(w, h, PixelFormat::Grey8);
    ws.bmp_weighted_depth.fillBytes(200);
    const Image weightedDepth = ws.bmp_weighted_depth;
    makedepthmap(ws, 1, 100);
    EXPECT_EQ(ws.bmp_result, ws.bmp_weighted);  // (weighted·100 + 50) div 100
    // a = 255: the inner codes become the softened top-three codes (flat here: 200·255 >> 8).
    EXPECT_EQ(ws.bmp_depthindex.pixel(20, 18).r, 199);
    EXPECT_EQ(ws.bmp_depthindex.pixel(14, 18).r, 40);
    EXPECT_EQ(ws.bmp_weighted_depth, weightedDepth);  // a re-run must find it unchanged

    makedepthmap(ws, 1, 20);
    EXPECT_EQ(ws.bmp_result.pixel(3, 3), (Image::Bgr{1, 2, 3}));
}

TEST(DepthColours, YellowOverGreenToDarkBlueAndGrey)
{
    const DepthColourTable t = machfarbcode();
    struct { int i; Image::Bgr c; } cases[] = {{0, {0, 255, 255}},   {1, {0, 254, 253}}, {127, {0, 128, 1}},
                                               {128, {1, 127, 0}},   {255, {128, 0, 0}}, {256, {127, 127, 127}}};
    for (auto c : cases) EXPECT_EQ(t[std::size_t(c.i)], c.c) << c.i;
}
