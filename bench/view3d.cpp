// Speed of the 3D dialog's default Go (a red-cyan anaglyph of the stereo pair) on a 6000 ×
// 4000 stack, next to decoding one JPEG of that size with the program's loader, so the ratio
// can be read off; and the steps of the run one by one.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>

#include "app/io/codecs.h"
#include "depth3d/projection.h"
#include "depth3d/hologram.h"
#include "depth3d/relief.h"
#include "depth3d/stereo.h"
#include "depth3d/view3d.h"
#include "engine/pixgraph.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

using namespace veltran;

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// A real stack: the sample series rendered at 6000 × 4000 and stacked with the default
// settings, so the depth index has the noise, unreliable patches and edges of a real one;
// the result with sensor-like noise, and as a camera JPEG (quality 95) for the decoding figure.
struct Stack {
    Image result, depthindex, background;
    Bytes jpeg;
};

const Stack& stack()
{
    static const Stack s = [] {
        SampleSeriesSettings set;
        set.width = kWidth;
        set.height = kHeight;
        set.frames = 10;
        const SampleScene scene = rendersamplescene(set);
        Workspace ws;
        ws.output_format = ".jpg";
        std::vector<std::string> list;
        for (int i = 0; i < set.frames; ++i) list.push_back("[X] " + sampleframename(i));
        StackHooks hooks;
        hooks.load = [&scene](Workspace& w, const std::string& name) {
            w.bmp_load = sampleframe(scene, std::stoi(name.substr(7, 2)) - 1);
        };
        hooks.save = [](Workspace& w, const Image&, const std::string& name) { w.last_saved_name = name; };
        hooks.single_run = true;
        hooks.keep_depthmap = true;
        BnGoStackClick(ws, list, hooks);
        // Camera frames carry sensor noise, and so does their stack: the rendered scene has
        // none, which would make the JPEG unusually easy to decode.
        std::uint32_t h = 12345;
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = ws.bmp_result.row(y);
            for (std::size_t i = 0; i < ws.bmp_result.rowBytes(); ++i) {
                h = h * 1664525u + 1013904223u;
                const int v = row[i] + int(h >> 29) - 4;
                row[i] = std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
        Stack out;
        out.result = ws.bmp_result;
        out.depthindex = ws.bmp_depthindex;
        out.background = ws.bmp_background;
        out.jpeg = encodeJpeg(out.result, JpegSettings{95});
        return out;
    }();
    return s;
}

Workspace& workspace()
{
    static Workspace ws = [] {
        Workspace w;
        const Stack& s = stack();
        w.bmp_result = s.result;
        w.bmp_depthindex = s.depthindex;
        w.bmp_background = s.background;
        w.result_ready = w.depthmap_ready = true;
        w.stacked_count = 10;
        w.output_format = ".jpg";
        return w;
    }();
    return ws;
}

void BM_DecodeJpeg(benchmark::State& state)
{
    const Bytes& jpeg = stack().jpeg;
    for (auto _ : state) benchmark::DoNotOptimize(decodeJpeg(jpeg, "frame.jpg"));
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

// The default Go without writing the file: the depth codes with unreliable pixels sunk and
// smoothed twice, both views projected, the anaglyph mixed.
void BM_AnaglyphPictures(benchmark::State& state)
{
    Workspace& ws = workspace();
    ProjectionSettings ps;
    ps.view_right = -1.5L;
    ps.view_left = 1.5L;
    ps.contrast_limit = 3;
    ps.stacked_count = ws.stacked_count;
    for (auto _ : state) {
        const Image depth = projectiondepth(ws.bmp_depthindex, true, 3);
        rotate(ws.bmp_result, ws.bmp_depthindex, depth, ws.bmp_background, ps, ws.bmp_view_right, ws.bmp_view_left);
        mixviews(anaglyphmatrix(ws.anaglyph_mode), ws.bmp_view_left, ws.bmp_view_right, ws.bmp_scratch);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_AnaglyphPictures)->Unit(benchmark::kMillisecond);

// The whole Go as the dialog runs it, the anaglyph written as a JPEG into a memory-backed folder.
void BM_AnaglyphGo(benchmark::State& state)
{
    Workspace& ws = workspace();
    const std::filesystem::path folder =
        std::filesystem::exists("/dev/shm") ? "/dev/shm/veltran-bench-3d" : std::filesystem::temp_directory_path() / "veltran-bench-3d";
    std::filesystem::create_directories(folder);
    ws.current_folder = folder.string() + "/";
    for (auto _ : state) {
        View3DSettings set;
        std::vector<std::string> list;
        BnGo3DClick(ws, set, list, View3DHooks{});
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_AnaglyphGo)->Unit(benchmark::kMillisecond);

// The steps alone.
void BM_ProjectionDepth(benchmark::State& state)
{
    const Image& index = stack().depthindex;
    for (auto _ : state) benchmark::DoNotOptimize(projectiondepth(index, true, 3));
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ProjectionDepth)->Unit(benchmark::kMillisecond);

void BM_Rotate(benchmark::State& state)
{
    const Stack& s = stack();
    ProjectionSettings ps;
    ps.view_right = -1.5L + state.range(0);
    ps.view_left = 1.5L + state.range(0);
    ps.x_angle = state.range(0);
    ps.perspective = state.range(1) / 100.0L;
    ps.stacked_count = 10;
    Image right, left;
    for (auto _ : state) rotate(s.result, s.depthindex, s.background, ps, right, left);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Rotate)->ArgNames({"angle", "perspective"})->Args({0, 0})->Args({0, 50})->Args({20, 0})->Unit(benchmark::kMillisecond);

void BM_MixViews(benchmark::State& state)
{
    const Stack& s = stack();
    Image out;
    for (auto _ : state) mixviews(anaglyphmatrix(AnaglyphMode::StereoPhotoMaker), s.result, s.background, out);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MixViews)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The relief of the stack's result (depth map coloured as the stacking run colours it).
void BM_Relief(benchmark::State& state)
{
    const Stack& s = stack();
    static const Image depthmap = [&s] {
        Workspace w;
        w.bmp_result = s.result;
        w.bmp_depthindex = s.depthindex;
        w.bmp_background = s.background;
        makedepthmap(w, 1, 0);
        return w.bmp_depthmap;
    }();
    Image img;
    for (auto _ : state) {
        img = s.result;
        ReliefRandom random;
        relief(img, depthmap, ReliefSettings{}, random);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Relief)->Unit(benchmark::kMillisecond);

// A hologram of ten 2048 × 1536 frames of the sample series, read from JPEG files in memory,
// next to decoding those ten files.
struct Frames {
    std::vector<Bytes> jpegs;
    Image background;
};

const Frames& frames()
{
    static const Frames f = [] {
        SampleSeriesSettings set;
        set.width = 2048;
        set.height = 1536;
        set.frames = 10;
        const SampleScene scene = rendersamplescene(set);
        Frames out;
        for (int i = 0; i < set.frames; ++i) out.jpegs.push_back(encodeJpeg(sampleframe(scene, i), JpegSettings{95}));
        out.background = sampleframe(scene, 0);
        return out;
    }();
    return f;
}

void BM_DecodeTenFrames(benchmark::State& state)
{
    const Frames& f = frames();
    for (auto _ : state)
        for (const Bytes& j : f.jpegs) benchmark::DoNotOptimize(decodeJpeg(j, "frame.jpg"));
}
BENCHMARK(BM_DecodeTenFrames)->Unit(benchmark::kMillisecond);

void BM_Hologram(benchmark::State& state)
{
    const Frames& f = frames();
    Workspace ws;
    ws.bmp_background = f.background;
    ws.stacked_count = 10;
    ws.marked_count = 10;
    ws.output_format = ".jpg";
    const std::filesystem::path folder =
        std::filesystem::exists("/dev/shm") ? "/dev/shm/veltran-bench-holo" : std::filesystem::temp_directory_path() / "veltran-bench-holo";
    std::filesystem::create_directories(folder);
    ws.current_folder = folder.string() + "/";
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("[X] f" + std::to_string(i) + ".jpg");
    View3DHooks hooks;
    hooks.read_frame = [&f](const std::string& name, Image&& spare, const RowDone& rowDone) {
        return decodeJpeg(f.jpegs[std::size_t(name[1] - '0')], name, std::move(spare), rowDone);
    };
    // As the program does, the sizes are checked from the files' headers before anything is
    // decoded.
    hooks.frame_size = [&f](const std::string& name) -> std::optional<std::pair<int, int>> {
        const Bytes& jpeg = f.jpegs[std::size_t(name[1] - '0')];
        std::istringstream in(std::string(jpeg.begin(), jpeg.end()));
        const auto s = framesizefromheader(in);
        if (!s) return std::nullopt;
        return std::make_pair(s->width, s->height);
    };
    for (auto _ : state) {
        View3DSettings set;
        set.hologram = true;
        std::vector<std::string> list = names;
        state.PauseTiming();
        ws.bmp_view_right = Image();
        state.ResumeTiming();
        BnGo3DClick(ws, set, list, hooks);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Hologram)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_HoloMask(benchmark::State& state)
{
    const Image frame = decodeJpeg(frames().jpegs[3], "f.jpg");
    const SqrtTable roots = buildSqrtTable();
    Image mask;
    for (auto _ : state) holomask(frame, HologramSettings{}, roots, mask);
}
BENCHMARK(BM_HoloMask)->Unit(benchmark::kMillisecond);

}  // namespace
