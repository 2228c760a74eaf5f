// Speed of the animated GIF generator: 20 JPEG frames of 2048 × 1536 (the sample series with
// sensor-like noise, quality 95) turned into one GIF, next to only decoding the 20 frames with
// the program's loader, so the ratio can be read off; and the colour reduction of one frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/gif_animation.h"
#include "app/io/gif_palette.h"
#include "app/io/imagefiles.h"
#include "depth3d/animated_gif.h"
#include "engine/sample_series.h"
#include "engine/workspace.h"

using namespace veltran;
namespace fs = std::filesystem;

namespace {

// Each frame counts as one item, so the items-per-second figure of both whole-series benchmarks
// reads directly as frames per second.
constexpr int kFrames = 20;

// The folder holding the encoded frames, one marked list entry per frame, and the first frame's
// pixels kept before JPEG encoding; the destructor deletes the folder when the static copy is
// destroyed at program exit.
struct Series {
    fs::path folder;
    std::vector<std::string> list;
    Image first;
    ~Series() { fs::remove_all(folder); }
};

const Series& series()
{
    // Built once, on the first call; every benchmark calls series() before its timing loop, so
    // rendering and encoding stay out of the timings.
    static const Series s = [] {
        Series out;
        // The process id keeps benchmark runs started at the same time from sharing one folder.
        out.folder = fs::temp_directory_path() / ("veltran-bench-gif-" + std::to_string(::getpid()));
        fs::create_directories(out.folder);
        SampleSeriesSettings set;
        set.width = 2048;
        set.height = 1536;
        set.frames = kFrames;
        const SampleScene scene = rendersamplescene(set);
        std::uint32_t h = 12345;
        for (int i = 0; i < kFrames; ++i) {
            Image f = sampleframe(scene, i);
            for (int y = 0; y < f.height(); ++y) {
                std::uint8_t* row = f.row(y);
                for (std::size_t k = 0; k < f.rowBytes(); ++k) {
                    // Linear congruential step; the top three bits give 0 to 7, so each byte moves
                    // by -4 to +3, e.g. a byte of 2 with bits 0 gives -2, clamped to 0.
                    h = h * 1664525u + 1013904223u;
                    const int v = row[k] + int(h >> 29) - 4;
                    row[k] = std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
                }
            }
            if (i == 0) out.first = f;
            const std::string name = sampleframename(i);
            writeFileAtomically((out.folder / name).string(), encodeJpeg(f, JpegSettings{95}));
            // The "[X] " prefix is four characters, which BM_decode20 strips with substr(4) to get
            // the file name.
            out.list.push_back("[X] " + name);
        }
        return out;
    }();
    return s;
}

void BM_decode20(benchmark::State& state)
{
    const Series& s = series();
    Workspace ws;
    ws.current_folder = s.folder.string() + "/";
    for (auto _ : state)
        for (const auto& entry : s.list) loadimage(ws, entry.substr(4));
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_decode20)->Unit(benchmark::kMillisecond);

void BM_makeanimatedgif20(benchmark::State& state)
{
    const Series& s = series();
    Workspace ws;
    ws.current_folder = s.folder.string() + "/";
    // Argument 1 sets the thread count: 1, or 0 for every core.
    ws.threads = int(state.range(1));
    StackHooks hooks;
    hooks.load = [](Workspace& w, const std::string& name) { loadimage(w, name); };
    for (auto _ : state) {
        // makeanimatedgif is handed a fresh copy each iteration, so nothing the call does to the
        // list carries into the next one.
        std::vector<std::string> list = s.list;
        makeanimatedgif(ws, list, "bench.gif", {50, state.range(0) != 0}, hooks);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
// Arguments: "Go backwards" (0 or 1), threads (1, or 0 for every core as the program runs).
BENCHMARK(BM_makeanimatedgif20)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_reduceToPalette(benchmark::State& state)
{
    // The frame as it was before JPEG encoding, so palette reduction and encoding see pixels
    // without compression artefacts.
    const Image& f = series().first;
    for (auto _ : state) benchmark::DoNotOptimize(reduceToPalette(f));
}
BENCHMARK(BM_reduceToPalette)->Unit(benchmark::kMillisecond);

void BM_encodeFrame(benchmark::State& state)
{
    const Image& f = series().first;
    for (auto _ : state) benchmark::DoNotOptimize(AnimatedGif::encodeFrame(f, 50));
}
BENCHMARK(BM_encodeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
