// Speed of aligning one 6000 × 4000 frame to its neighbour, next to the per-frame work of a
// stacking run's loading pass on the same frame, so the share alignment adds can be read off.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/io/codecs.h"
#include "engine/align.h"
#include "engine/align_transform.h"
#include "engine/pixgraph.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

using namespace veltran;

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// A camera-sized frame with detail at every scale: a sample frame enlarged, plus sensor-like
// noise; and its neighbour, moved by (7, −5) pixels, 0.2 % larger and turned by 0.1°.
struct Pair {
    Image reference;
    Image frame;
};

const Pair& pair()
{
    static const Pair p = [] {
        SampleSeriesSettings set;
        set.width = kWidth / 4;
        set.height = kHeight / 4;
        set.frames = 3;
        const SampleScene scene = rendersamplescene(set);
        Pair out;
        resizebmp(sampleframe(scene, 1), out.reference, kWidth, kHeight);
        std::uint32_t h = 12345;
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = out.reference.row(y);
            for (std::size_t i = 0; i < out.reference.rowBytes(); ++i) {
                h = h * 1664525u + 1013904223u;
                const int v = row[i] + int(h >> 28) - 8;
                row[i] = std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
        out.frame = out.reference;
        zoombmp(out.frame, 1.002, 1.002);
        rotatebmp(out.frame, kWidth / 2, kHeight / 2, 0.1);
        shiftbmp(out.frame, 7, -5);
        return out;
    }();
    return p;
}

// One frame aligned as the menu operation and a stacking run do it (frames this large are
// searched at half size either way). Arguments: resize on, rotation on.
void BM_AlignFrame(benchmark::State& state)
{
    const Pair& p = pair();
    Workspace ws;
    ws.resize_during_alignment = state.range(0) != 0;
    ws.correct_rotation = state.range(1) != 0;
    Image img;
    AlignState st;  // kept, with its working memory, as from frame to frame of a series
    for (auto _ : state) {
        state.PauseTiming();
        img = p.frame;
        resetalign(st, ws);
        state.ResumeTiming();
        alignimage(st, p.reference, img, true);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_AlignFrame)
    ->ArgNames({"resize", "rotation"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// The precise method on the same pair: the fit on the half-size grey pyramid and one bilinear
// resampling of the frame. Arguments: resize on, rotation on.
void BM_AlignPrecise(benchmark::State& state)
{
    const Pair& p = pair();
    Workspace ws;
    ws.align_method = AlignMethod::Precise;
    ws.resize_during_alignment = state.range(0) != 0;
    ws.correct_rotation = state.range(1) != 0;
    Image img;
    AlignState st;
    for (auto _ : state) {
        state.PauseTiming();
        img = p.frame;
        resetalign(st, ws);
        state.ResumeTiming();
        alignimage(st, p.reference, img, false);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_AlignPrecise)
    ->ArgNames({"resize", "rotation"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// The same alignment through the plain pixel primitives (whole grey pictures, halving, the
// search, zoombmp, rotatebmp, shiftbmp), for comparison: the bytes are the same.
void BM_AlignPlainSteps(benchmark::State& state)
{
    const Pair& p = pair();
    Workspace ws;
    ws.resize_during_alignment = state.range(0) != 0;
    ws.correct_rotation = state.range(1) != 0;
    Image img;
    for (auto _ : state) {
        state.PauseTiming();
        img = p.frame;
        AlignState st;
        resetalign(st, ws);
        state.ResumeTiming();
        Image gr, gi;
        greybmp(p.reference, gr);
        greybmp(img, gi);
        halfsize(gr, gr);
        halfsize(gi, gi);
        alignsearch(st, gr, gi);
        if (st.options.resize) zoombmp(img, 1.0 + st.s, 1.0 + st.s);
        if (st.options.rotation) rotatebmp(img, kWidth / 2, kHeight / 2, st.a);
        shiftbmp(img, 2 * st.dx, 2 * st.dy);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_AlignPlainSteps)
    ->ArgNames({"resize", "rotation"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// What a stacking run's loading pass does with a frame of this size besides reading it
// ("Fast & good": half-size work copy): running minimum, maximum and mean, the contrast map
// and the merge into the stacks.
void BM_StackingFrame(benchmark::State& state)
{
    const Pair& p = pair();
    Workspace ws;
    ws.bmp_stack_fine = ws.bmp_stack_mid = ws.bmp_stack_coarse = ws.bmp_weighted = p.reference;
    for (Image* img : {&ws.bmp_score_fine, &ws.bmp_score_mid, &ws.bmp_score_coarse, &ws.bmp_depth_fine,
                       &ws.bmp_depth_mid, &ws.bmp_depth_coarse, &ws.bmp_weighted_depth})
        img->resize(kWidth, kHeight, PixelFormat::Grey8);
    ws.bmp_top3.resize(kWidth, kHeight);
    Image half;
    ContrastPlanes map;
    int count = 0;
    for (auto _ : state) {
        halfsize(p.frame, half);
        minmaxmean(half, ws.bmp_darkest, ws.bmp_brightest, count++, ws.bmp_mean);
        contrastplanes(half, map, 1.0, 5);
        scoreframe(ws, map, 128, p.frame, 1);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_StackingFrame)->Unit(benchmark::kMillisecond);

// The frame transforms alone, at the alignment's typical scale change and angle.
void BM_Zoomframe(benchmark::State& state)
{
    Image img = pair().frame, spare;
    for (auto _ : state) zoomframe(img, 1.0021, 1.0021, spare);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Zoomframe)->Unit(benchmark::kMillisecond);

// The precise method's resampling alone, at a typical transform.
void BM_Warpframe(benchmark::State& state)
{
    Image img = pair().frame, spare;
    const Similarity m{0.0021, 0.0017, 3.4, -2.6};
    for (auto _ : state) warpframe(img, m, spare);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Warpframe)->Unit(benchmark::kMillisecond);

void BM_Rotateframe(benchmark::State& state)
{
    Image img = pair().frame, spare;
    for (auto _ : state) rotateframe(img, kWidth / 2, kHeight / 2, 0.13, spare);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Rotateframe)->Unit(benchmark::kMillisecond);

// Reading the frame: decoding a 6000 × 4000 JPEG file (quality 90, as the program writes them)
// held in memory, the other part of a loading pass's time per frame.
void BM_ReadFrame(benchmark::State& state)
{
    const Bytes file = encodeJpeg(pair().frame, JpegSettings{90});
    for (auto _ : state) benchmark::DoNotOptimize(decodeJpeg(ByteView(file.data(), file.size()), "frame.jpg"));
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ReadFrame)->Unit(benchmark::kMillisecond);

}  // namespace
