// Speed of the stacking engine's passes on the sample series: scoring a frame into the stacks,
// blending the scales, the final stages and a whole run from pictures held in memory.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "engine/pixgraph.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

using namespace veltran;

namespace {

constexpr int kFrames = 10;

struct Series {
    std::vector<Image> frames;
    std::vector<ContrastPlanes> maps;  // half-size contrast maps, as "Fast & good" makes them
};

const Series& series(int width, int height)
{
    static std::map<std::pair<int, int>, Series> cache;
    auto [it, fresh] = cache.try_emplace({width, height});
    if (fresh) {
        SampleSeriesSettings set;
        set.width = width;
        set.height = height;
        set.frames = kFrames;
        const SampleScene scene = rendersamplescene(set);
        for (int i = 0; i < kFrames; ++i) {
            it->second.frames.push_back(sampleframe(scene, i));
            Image half;
            ContrastPlanes map;
            halfsize(it->second.frames.back(), half);
            contrastplanes(half, map, 1.0, 5);
            it->second.maps.push_back(std::move(map));
        }
    }
    return it->second;
}

void resetStacks(Workspace& ws, const Image& first)
{
    ws.bmp_stack_fine = ws.bmp_stack_mid = ws.bmp_stack_coarse = ws.bmp_weighted = first;
    for (Image* img : {&ws.bmp_score_fine, &ws.bmp_score_mid, &ws.bmp_score_coarse, &ws.bmp_depth_fine,
                       &ws.bmp_depth_mid, &ws.bmp_depth_coarse, &ws.bmp_weighted_depth})
        img->resize(first.width(), first.height(), PixelFormat::Grey8);
    ws.bmp_top3.resize(first.width(), first.height());
}

// One frame merged into the stacks; the series is merged from the bottom up and restarted
// every ten frames, so the share of pixels that change is that of a real run.
void BM_ScoreFrame(benchmark::State& state)
{
    const Series& s = series(int(state.range(0)), int(state.range(1)));
    Workspace ws;
    int k = kFrames;
    for (auto _ : state) {
        if (k == kFrames) {
            state.PauseTiming();
            resetStacks(ws, s.frames[kFrames - 1]);
            state.ResumeTiming();
        }
        scoreframe(ws, s.maps[std::size_t(k - 1)], depthcode(k, kFrames), s.frames[std::size_t(k - 1)], 1);
        k = k == 1 ? kFrames : k - 1;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_ScoreFrame)->Args({2048, 1536})->Unit(benchmark::kMillisecond);

Workspace& mergedSeries(int width, int height)
{
    static std::map<std::pair<int, int>, Workspace> cache;
    auto [it, fresh] = cache.try_emplace({width, height});
    if (fresh) {
        const Series& s = series(width, height);
        resetStacks(it->second, s.frames.back());
        for (int k = kFrames; k > 0; --k)
            scoreframe(it->second, s.maps[std::size_t(k - 1)], depthcode(k, kFrames), s.frames[std::size_t(k - 1)], 1);
        it->second.bmp_background = s.frames.back();
    }
    return it->second;
}

void BM_BlendScales(benchmark::State& state)
{
    Workspace& ws = mergedSeries(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) blendscales(ws, true, 5);
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_BlendScales)->Args({2048, 1536})->Unit(benchmark::kMillisecond);

// Everything after blending with the default settings: noise suppression, depth map, overlay.
void BM_FinalStages(benchmark::State& state)
{
    Workspace& ws = mergedSeries(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        blendscales(ws, true, 5);
        suppressnoise(ws, 1);
        makedepthmap(ws, 1, 0);
        ws.bmp_overlay = ws.bmp_result;
        makeoverlay(ws.bmp_overlay, ws.bmp_depthmap);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_FinalStages)->Args({2048, 1536})->Unit(benchmark::kMillisecond);

void BM_ReshapePatches(benchmark::State& state)
{
    Workspace& ws = mergedSeries(2048, 1536);
    blendscales(ws, true, 5);
    const Image index = ws.bmp_depthindex;
    for (auto _ : state) {
        ws.bmp_depthindex = index;
        reshapepatches(ws, int(state.range(0)), 3);
    }
}
BENCHMARK(BM_ReshapePatches)->Arg(-10)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);

// A whole run of ten frames read from memory (no decoding, no encoding).
void BM_WholeRun(benchmark::State& state)
{
    const Series& s = series(int(state.range(0)), int(state.range(1)));
    std::vector<std::string> names;
    for (int i = 0; i < kFrames; ++i) names.push_back("[X] " + sampleframename(i));
    StackHooks hooks;
    hooks.load = [&s](Workspace& ws, const std::string& name) {
        ws.bmp_load = s.frames[std::size_t(std::stoi(name.substr(7, 2)) - 1)];
    };
    hooks.save = [](Workspace& ws, const Image&, const std::string& name) { ws.last_saved_name = name; };
    for (auto _ : state) {
        Workspace ws;
        ws.output_format = ".jpg";
        std::vector<std::string> list = names;
        BnGoStackClick(ws, list, hooks);
    }
    state.SetItemsProcessed(state.iterations() * kFrames * state.range(0) * state.range(1));
}
BENCHMARK(BM_WholeRun)->Args({2048, 1536})->Unit(benchmark::kMillisecond);

}  // namespace
