// The precise alignment: the sub-pixel transform it fits against the camera drift a frame was
// rendered with, the frame it leaves alone, and how runs and the menu operation report it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "align_support.h"
#include "engine/align.h"
#include "engine/align_transform.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"
#include "stacking_support.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

struct Point {
    double x, y;
};

// Where the scene point that pixel p of a frame shot with pose `from` shows lies in a frame
// shot with pose `to` (renderFrame's camera model).
Point seenAt(const CameraPose& from, const CameraPose& to, Point p, int w, int h)
{
    const double cx = w / 2.0, cy = h / 2.0;
    auto rot = [](double deg, double x, double y) {
        const double r = deg * std::numbers::pi / 180.0;
        return Point{std::cos(r) * x - std::sin(r) * y, std::sin(r) * x + std::cos(r) * y};
    };
    const Point s0 = rot(from.angle, (p.x - cx) / from.zoom, (p.y - cy) / from.zoom);
    const Point s{s0.x + cx + from.shiftX, s0.y + cy + from.shiftY};
    const Point back = rot(-to.angle, s.x - cx - to.shiftX, s.y - cy - to.shiftY);
    return {to.zoom * back.x + cx, to.zoom * back.y + cy};
}

// The largest distance, over the four corners 8 % in, between where the fitted transform takes
// a reference pixel and where the frame truly shows it.
double cornerError(const Similarity& m, const CameraPose& ref, const CameraPose& frame, int w, int h)
{
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    double worst = 0;
    for (double fy : {0.08, 0.92})
        for (double fx : {0.08, 0.92}) {
            const Point p{fx * (w - 1), fy * (h - 1)};
            const Point truth = seenAt(ref, frame, p, w, h);
            const double px = p.x - cx, py = p.y - cy;
            const double x = (1 + m.a) * px - m.b * py + m.tx + cx, y = m.b * px + (1 + m.a) * py + m.ty + cy;
            worst = std::max(worst, std::hypot(x - truth.x, y - truth.y));
        }
    return worst;
}

AlignState preciseState(bool resize, bool rotation)
{
    Workspace ws;
    ws.align_method = AlignMethod::Precise;
    ws.resize_during_alignment = resize;
    ws.correct_rotation = rotation;
    AlignState st;
    resetalign(st, ws);
    return st;
}

}  // namespace

struct DriftCase {
    const char* what;
    bool resize, rotation;
    CameraPose pose;
};

class PreciseDrift : public ::testing::TestWithParam<DriftCase> {};

TEST_P(PreciseDrift, FitsTheTrueTransformToATenthOfAPixelAndLinesTheFrameUp)
{
    const DriftCase& c = GetParam();
    constexpr int w = 320, h = 240;
    const Image reference = renderFrame(w, h, {});
    Image frame = renderFrame(w, h, c.pose);
    AlignState st = preciseState(c.resize, c.rotation);
    alignimage(st, reference, frame, false);
    ASSERT_FALSE(st.unaligned) << st.unaligned_reason;
    EXPECT_LT(cornerError(st.last, {}, c.pose, w, h), 0.1) << c.what;
    EXPECT_LT(cornerMisfit(reference, frame), 0.25) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Alignment, PreciseDrift,
    ::testing::Values(DriftCase{"shift", false, false, {6.3, -4.7, 1.0, 0.0}},
                      DriftCase{"shift and scale", true, false, {-3.2, 2.6, 1.004, 0.0}},
                      DriftCase{"shift, scale and angle", true, true, {14.6, -9.1, 0.996, 0.45}},
                      DriftCase{"shift and angle", false, true, {2.5, 1.5, 1.0, -0.3}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(PreciseAlignment, IdenticalFramesKeepTheirBytes)
{
    const Image reference = renderFrame(200, 150, {});
    Image frame = reference;
    AlignState st = preciseState(true, true);
    alignimage(st, reference, frame, false);
    EXPECT_FALSE(st.unaligned);
    EXPECT_TRUE(frame == reference);
}

TEST(PreciseAlignment, AFrameWithoutDetailOrOfAnotherSceneIsLeftAsItIs)
{
    const Image reference = renderFrame(200, 150, {});
    Image flat(200, 150);
    flat.fillBytes(90);
    Image other = renderFrame(200, 150, {500, 300, 1.0, 0.0});  // another part of the scene
    struct Case {
        const Image* ref;
        Image frame;
        const char* reason;
    } cases[] = {{&reference, flat, "too little detail"}, {&flat, reference, "too little detail"},
                 {&reference, other, "does not match"}};
    for (Case& c : cases) {
        const Image before = c.frame;
        AlignState st = preciseState(true, true);
        alignimage(st, *c.ref, c.frame, false);
        EXPECT_TRUE(st.unaligned) << c.reason;
        EXPECT_NE(st.unaligned_reason.find(c.reason), std::string::npos) << st.unaligned_reason;
        EXPECT_TRUE(c.frame == before) << c.reason;
    }
}

TEST(PreciseAlignment, WarpframeMovesByTheFittedFractionOfAPixel)
{
    // A horizontal ramp moved by a quarter pixel: every inner byte rises by a quarter step.
    Image ramp(40, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) ramp.setPixel(x, y, {std::uint8_t(4 * x), std::uint8_t(4 * x), std::uint8_t(4 * x)});
    Image moved = ramp, spare;
    warpframe(moved, Similarity{0, 0, 0.25, 0}, spare);
    for (int x = 0; x < 39; ++x) EXPECT_EQ(moved.pixel(x, 5).g, 4 * x + 1) << x;
    // Beyond the edge the nearest edge pixel is taken.
    EXPECT_EQ(moved.pixel(39, 5).g, 156);
}

TEST(PreciseAlignment, WarpframeTakesEveryPixelFromWhereTheTransformPutsIt)
{
    // Blue rises along x and green along y, so each pixel shows which source position it was
    // taken from. Turned and scaled both ways, and moved far enough that whole stretches of
    // rows and columns lie outside the frame and take its edge.
    const int w = 61, h = 47;
    Image ramp(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ramp.setPixel(x, y, {std::uint8_t(4 * x), std::uint8_t(5 * y), 100});
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    for (const Similarity& m : {Similarity{0.01, 0.05, 3.3, -2.7}, Similarity{-0.02, -0.08, -10.6, 7.2},
                                Similarity{0.03, 0.002, 25.5, -20.2}, Similarity{-0.05, 0, -0.4, 0.6}}) {
        Image moved = ramp, spare;
        warpframe(moved, m, spare);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double X = (1 + m.a) * (x - cx) - m.b * (y - cy) + m.tx + cx;
                const double Y = m.b * (x - cx) + (1 + m.a) * (y - cy) + m.ty + cy;
                const Image::Bgr got = moved.pixel(x, y);
                wrong += std::abs(got.b - 4 * std::clamp(X, 0.0, w - 1.0)) > 1 || got.r != 100;
                // Beyond the left or right edge the row is read where it meets the edge column.
                if (X >= 0 && X <= w - 1) wrong += std::abs(got.g - 5 * std::clamp(Y, 0.0, h - 1.0)) > 1;
            }
        EXPECT_EQ(wrong, 0) << m.a << " " << m.b << " " << m.tx << " " << m.ty;
    }
}

TEST(PreciseAlignment, StackingRunNamesTheMethodAndTheFramesItCouldNotAlign)
{
    MemoryFiles mem;
    std::vector<std::string> list;
    std::vector<Image> frames = driftingFrames(320, 240);
    frames[2] = Image(320, 240);  // a black frame in the middle of the series
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string name = "f" + std::to_string(i + 1) + ".jpg";
        mem.files[name] = frames[i];
        list.push_back("[X] " + name);
    }
    Workspace ws;
    quiet(ws);
    ws.correct_rotation = true;
    ws.align_method = AlignMethod::Precise;
    ws.stacking.align = true;
    const StackOutcome out = BnGoStackClick(ws, list, mem.hooks());
    ASSERT_TRUE(out.ran);
    EXPECT_NE(out.saved.front().find("_alp1.jpg"), std::string::npos) << out.saved.front();
    ASSERT_EQ(out.unaligned.size(), 1u);
    EXPECT_EQ(out.unaligned.front().name, "f3.jpg");
    EXPECT_EQ(out.message(), "f3.jpg could not be aligned (it shows too little detail to align) and was stacked as it is.");
    EXPECT_EQ(out.frames_merged, 5);
}

TEST(PreciseAlignment, MenuOperationWritesAnUnalignableFrameAsItIsAndAlignsTheNextToTheOneBefore)
{
    AlignFiles files;
    std::vector<Image> frames = driftingFrames(320, 240);
    Image flat(320, 240);
    flat.fillBytes(60);
    std::vector<std::string> list;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "f" + std::to_string(i + 1) + ".jpg";
        files.files[name] = i == 0 ? flat : frames[std::size_t(i)];
        list.push_back("[X] " + name);
    }
    Workspace ws;
    ws.align_method = AlignMethod::Precise;
    ws.correct_rotation = true;
    const AlignOutcome out = Autoadjustxypositions1Click(ws, list, files.hooks());
    ASSERT_TRUE(out.ran);
    ASSERT_EQ(out.unaligned.size(), 1u);
    EXPECT_EQ(out.unaligned.front().name, "f1.jpg");
    EXPECT_EQ(out.message(), "f1.jpg could not be aligned (it shows too little detail to align) and was written as it is.");
    EXPECT_TRUE(files.files.at("xyf1.jpg") == flat);
    EXPECT_EQ(list.front(), "[X] xyf1.jpg");
    // The others line up with the middle frame.
    for (const char* name : {"xyf2.jpg", "xyf4.jpg", "xyf5.jpg"})
        EXPECT_LT(cornerMisfit(files.files.at("xyf3.jpg"), files.files.at(name)), 0.35) << name;
}

TEST(PreciseAlignment, FollowsTheSampleSeriesOfADriftingNoisyCamera)
{
    SampleSeriesSettings set;
    set.width = 640;
    set.height = 480;
    set.frames = 4;
    set.drift_x = 2.5;
    set.drift_y = -1.5;
    set.shake = 3;
    set.drift_scale = 0.003;
    set.drift_degrees = 0.2;
    set.noise = 3;
    const SampleScene scene = rendersamplescene(set);
    // Frame 3 (the bottom one, processed first) is the reference; each frame above is aligned
    // to the one aligned before it, and must land where the camera truly saw it: within a
    // fifth of a pixel on frames this small and blurred (bench_align_quality measures larger
    // ones), where the classic method's whole pixels miss by one to three.
    AlignState st = preciseState(true, true);
    Image reference = sampleframe(scene, 3);
    const SamplePose base = samplepose(scene, 3);
    for (int k = 2; k >= 0; --k) {
        Image frame = sampleframe(scene, k);
        alignimage(st, reference, frame, false);
        ASSERT_FALSE(st.unaligned) << st.unaligned_reason;
        const SamplePose pose = samplepose(scene, k);
        const double cx = (set.width - 1) / 2.0, cy = (set.height - 1) / 2.0;
        for (double fy : {0.1, 0.9})
            for (double fx : {0.1, 0.9}) {
                const double px = fx * set.width, py = fy * set.height;
                double sx, sy, tx, ty;
                base.scenepoint(set.width, set.height, px, py, sx, sy);
                pose.framepoint(set.width, set.height, sx, sy, tx, ty);
                const Similarity& m = st.last;
                const double x = (1 + m.a) * (px - cx) - m.b * (py - cy) + m.tx + cx;
                const double y = m.b * (px - cx) + (1 + m.a) * (py - cy) + m.ty + cy;
                EXPECT_LT(std::hypot(x - tx, y - ty), 0.2) << "frame " << k;
            }
        reference = frame;
    }
}

TEST(PreciseAlignment, WarpframeGivesTheSameBytesOnAnyThreadCount)
{
    const Image frame = renderFrame(200, 150, {});
    for (const Similarity& m : {Similarity{0.003, 0.002, 1.7, -2.2}, Similarity{-0.004, 0, 0.6, 3.1}}) {
        Image one = frame, three = frame, spare;
        warpframe(one, m, spare, 1);
        warpframe(three, m, spare, 3);
        EXPECT_TRUE(one == three);
    }
}
