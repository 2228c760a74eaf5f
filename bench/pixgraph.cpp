// Throughput of the per-frame pixel primitives on a 24-megapixel frame (6000 × 4000), the
// size of a typical camera picture in a stack of hundreds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/pixgraph.h"

using namespace veltran;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Smooth gradients with sensor-like noise, so outlier and contrast passes see realistic data
// rather than pure noise or flat colour.
const Image& frame()
{
    static const Image img = [] {
        Image out(kWidth, kHeight);
        std::mt19937 rng(42);
        std::normal_distribution<double> grain(0.0, 6.0);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* p = out.row(y);
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    const double base = 128 + 90 * std::sin(x * 0.003 * (c + 1)) * std::cos(y * 0.004);
                    p[3 * x + c] = std::uint8_t(std::clamp(base + grain(rng), 0.0, 255.0));
                }
        }
        return out;
    }();
    return img;
}

void reportMegapixels(benchmark::State& state, double pixels)
{
    state.counters["Mpx/s"] =
        benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_greybmp(benchmark::State& state)
{
    const Image& src = frame();
    Image grey;
    for (auto _ : state) {
        greybmp(src, grey);
        benchmark::DoNotOptimize(grey.data());
    }
    reportMegapixels(state, double(kWidth) * kHeight);
}

void BM_halfsize(benchmark::State& state)
{
    const Image& src = frame();
    Image half;
    for (auto _ : state) {
        halfsize(src, half);
        benchmark::DoNotOptimize(half.data());
    }
    reportMegapixels(state, double(kWidth) * kHeight);
}

// One frame into the running minimum, maximum and mean of a series (the mean's step depends on
// how many frames came before; 7 is typical).
void BM_minmaxmean(benchmark::State& state)
{
    const Image& src = frame();
    Image darkest = src, brightest = src, mean = src;
    for (auto _ : state) {
        minmaxmean(src, darkest, brightest, 7, mean);
        benchmark::DoNotOptimize(mean.data());
    }
    reportMegapixels(state, double(kWidth) * kHeight);
}

// Counted in output pixels: the work is one bilinear blend per output pixel.
void BM_resample(benchmark::State& state)
{
    const Image& src = frame();
    const int w = int(state.range(0)), h = int(state.range(1));
    Image out;
    for (auto _ : state) {
        resample(src, out, w, h);
        benchmark::DoNotOptimize(out.data());
    }
    reportMegapixels(state, double(w) * h);
}

// In place, as the stacking and 3D code call it; the frame is restored outside the timing.
void BM_sharpen_in_place(benchmark::State& state)
{
    Image img;
    const auto radius = std::uint8_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        img = frame();
        state.ResumeTiming();
        sharpen(img, img, radius, 50);
        benchmark::DoNotOptimize(img.data());
    }
    reportMegapixels(state, double(kWidth) * kHeight);
}

void BM_sharpen_apart(benchmark::State& state)
{
    const Image& src = frame();
    Image out;
    for (auto _ : state) {
        sharpen(src, out, 2, 50);
        benchmark::DoNotOptimize(out.data());
    }
    reportMegapixels(state, double(kWidth) * kHeight);
}

void BM_despeckle(benchmark::State& state)
{
    const Image& src = frame();
    Image out;
    const auto threshold = std::uint8_t(state.range(0));
    for (auto _ : state) {
        despeckle(src, out, threshold);
        benchmark::DoNotOptimize(out.data());
    }
    reportMegapixels(state, double(kWidth) * kHeight);
}

void BM_contrastmap(benchmark::State& state)
{
    const Image& src = frame();
    Image map;
    const int filter = int(state.range(0));
    for (auto _ : state) {
        contrastmap(src, map, 1.0, filter);
        benchmark::DoNotOptimize(map.data());
    }
    reportMegapixels(state, double(kWidth) * kHeight);
}

}  // namespace

BENCHMARK(BM_greybmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_halfsize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_minmaxmean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_resample)->Args({4500, 3000})->Args({3000, 2000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sharpen_in_place)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sharpen_apart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_despeckle)->Arg(15)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_contrastmap)->Arg(5)->Arg(13)->Unit(benchmark::kMillisecond);
