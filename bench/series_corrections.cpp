// Speed of averaging, the corrections by the first frame, white balance and the brightness
// adjustment on ten 6000 × 4000 camera JPEGs held in memory, next to decoding and encoding the
// same frames with the program's codecs: each run may cost at most 2 × decoding its frames
// plus encoding its results.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "app/io/codecs.h"
#include "app/io/image_decoder.h"
#include "engine/averaging.h"
#include "engine/background.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

using namespace veltran;

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kFrames = 10;

// The sample series as camera JPEGs (quality 95), "sample_01.jpg" … in list order.
const std::map<std::string, Bytes>& frames()
{
    static const std::map<std::string, Bytes> files = [] {
        SampleSeriesSettings set;
        set.width = kWidth;
        set.height = kHeight;
        set.frames = kFrames;
        const SampleScene scene = rendersamplescene(set);
        std::map<std::string, Bytes> f;
        for (int i = 0; i < kFrames; ++i)
            f[sampleframename(i)] = encodeJpeg(sampleframe(scene, i), JpegSettings{95});
        return f;
    }();
    return files;
}

std::vector<std::string> markedList()
{
    std::vector<std::string> list;
    for (const auto& [name, bytes] : frames()) list.push_back("[X] " + name);
    return list;
}

// File access from memory: decoding with the program's loader, savejpg's JPEG encoding (files
// the run wrote read back from what it wrote).
struct MemoryAccess {
    std::map<std::string, Bytes> written;
    StackHooks hooks()
    {
        StackHooks h;
        h.load = [this](Workspace& ws, const std::string& name) {
            const auto it = frames().find(name);
            ws.bmp_load = decodePicture(it != frames().end() ? it->second : written.at(name), name);
            ws.load_width = std::uint16_t(ws.bmp_load.width());
            ws.load_height = std::uint16_t(ws.bmp_load.height());
        };
        h.save = [this](Workspace& ws, const Image& image, const std::string& name) {
            ws.last_saved_name = name.substr(0, name.rfind('.')) + ws.output_format;
            written[ws.last_saved_name] = encodeJpeg(image, JpegSettings{90});
        };
        return h;
    }
};

void run(benchmark::State& state, SeriesOutcome (*operation)(Workspace&, std::vector<std::string>&, const StackHooks&))
{
    frames();
    for (auto _ : state) {
        MemoryAccess files;
        Workspace ws;
        ws.output_format = ".jpg";
        ws.threads = 1;
        std::vector<std::string> list = markedList();
        operation(ws, list, files.hooks());
    }
}

// Decoding every frame and encoding `state.range(0)` of them: what a run over the series must
// do at the least.
void BM_DecodeEncodeFrames(benchmark::State& state)
{
    frames();
    for (auto _ : state) {
        int i = 0;
        for (const auto& [name, bytes] : frames()) {
            const Image img = decodePicture(bytes, name);
            if (i++ < state.range(0)) benchmark::DoNotOptimize(encodeJpeg(img, JpegSettings{90}));
        }
    }
}
BENCHMARK(BM_DecodeEncodeFrames)->Arg(1)->Arg(9)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_Average(benchmark::State& state) { run(state, Averagemarked1Click); }
BENCHMARK(BM_Average)->Unit(benchmark::kMillisecond);

// The frames kept in memory between the mean and the correction (up to 1 GiB, all ten here),
// and read a second time as a series beyond that budget is.
template <std::size_t keep>
SeriesOutcome brightness(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks)
{
    return Autoadjustbrightness1Click(ws, list, hooks, keep);
}
void BM_Brightness(benchmark::State& state) { run(state, brightness<kBrightnessKeepBytes>); }
BENCHMARK(BM_Brightness)->Unit(benchmark::kMillisecond);
void BM_BrightnessReadTwice(benchmark::State& state) { run(state, brightness<0>); }
BENCHMARK(BM_BrightnessReadTwice)->Unit(benchmark::kMillisecond);

void BM_Divide(benchmark::State& state) { run(state, Divideby1stimage1Click); }
BENCHMARK(BM_Divide)->Unit(benchmark::kMillisecond);

template <CorrectionMode mode>
SeriesOutcome correct(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks)
{
    CorrectionSettings settings;
    settings.mode = mode;
    settings.target = {120, 130, 140};
    return BnGObgClick(ws, list, settings, hooks);
}
void BM_AddSubtract(benchmark::State& state) { run(state, correct<CorrectionMode::AddSubtract>); }
BENCHMARK(BM_AddSubtract)->Unit(benchmark::kMillisecond);
void BM_Background(benchmark::State& state) { run(state, correct<CorrectionMode::Background>); }
BENCHMARK(BM_Background)->Unit(benchmark::kMillisecond);
void BM_WhiteBalance(benchmark::State& state) { run(state, correct<CorrectionMode::WhiteBalance>); }
BENCHMARK(BM_WhiteBalance)->Unit(benchmark::kMillisecond);

}  // namespace
