// Speed of colour-based stacking and of intermediate images on ten 6000 × 4000 camera JPEGs
// held in memory, next to decoding (and encoding) the same frames with the program's codecs,
// so the ratios the goals name can be read off: colour stacking at most 2 × decoding the
// frames, intermediate images at most 3 × decoding plus encoding them.
#include <benchmark/benchmark.h>

#include "camera_series.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/io/codecs.h"
#include "app/io/image_decoder.h"
#include "engine/colour_stacking.h"
#include "engine/intermediate.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

using namespace veltran;

namespace {

using namespace veltran::bench;

// File access from memory: decoding with the program's loader, savejpg's encoding.
StackHooks memoryHooks(std::size_t& written)
{
    StackHooks h;
    // As the program's loader does: the frame a load replaces lends its memory to the next.
    auto spare = std::make_shared<Image>();
    h.load = [spare](Workspace& ws, const std::string& name) {
        Image picture = decodePicture(frames().at(name), name, std::move(*spare));
        *spare = std::move(ws.bmp_load);
        ws.bmp_load = std::move(picture);
        ws.load_width = std::uint16_t(ws.bmp_load.width());
        ws.load_height = std::uint16_t(ws.bmp_load.height());
    };
    h.save = [&written](Workspace& ws, const Image& image, const std::string& name) {
        written += encodeJpeg(image).size();
        ws.last_saved_name = name;
    };
    h.single_run = true;
    return h;
}

void BM_DecodeFrames(benchmark::State& state)
{
    frames();  // rendered and encoded once, outside the timing
    for (auto _ : state)
        for (const auto& [name, bytes] : frames()) benchmark::DoNotOptimize(decodePicture(bytes, name));
}
BENCHMARK(BM_DecodeFrames)->Unit(benchmark::kMillisecond);

// Decoding every frame and encoding one picture per neighbouring pair, as intermediate images
// must at the least.
void BM_DecodeEncodeFrames(benchmark::State& state)
{
    for (auto _ : state) {
        int i = 0;
        for (const auto& [name, bytes] : frames()) {
            const Image img = decodePicture(bytes, name);
            if (i++ > 0) benchmark::DoNotOptimize(encodeJpeg(img));
        }
    }
}
BENCHMARK(BM_DecodeEncodeFrames)->Unit(benchmark::kMillisecond);

// The whole colour run of the ten frames: decoding, merging, saving the result as a JPEG.
void BM_ColourStack(benchmark::State& state)
{
    frames();  // rendered and encoded once, outside the timing
    std::size_t written = 0;
    const StackHooks hooks = memoryHooks(written);
    for (auto _ : state) {
        Workspace ws;
        ws.output_format = ".jpg";
        ws.target_colour = 0x3080C0;
        std::vector<std::string> list = markedList();
        BnColorStartClick(ws, list, hooks);
    }
}
BENCHMARK(BM_ColourStack)->Unit(benchmark::kMillisecond);

// The merge of one decoded frame alone.
void BM_MergeColourFrame(benchmark::State& state)
{
    const Image frame = decodePicture(frames().begin()->second, frames().begin()->first);
    Image result = frame, index(kWidth, kHeight);
    index.fillBytes(255);
    const Image::Bgr target = targetpixel(0x3080C0);
    int i = 0;
    for (auto _ : state)
        mergecolourframe(frame, target, rankchannels(target), colourcode(i++ % kFrames, kFrames), result, index);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MergeColourFrame)->Unit(benchmark::kMillisecond);

// The whole run of intermediate images: nine new frames, each encoded as savejpg does.
void BM_IntermediateImages(benchmark::State& state)
{
    frames();
    std::size_t written = 0;
    const StackHooks hooks = memoryHooks(written);
    for (auto _ : state) {
        Workspace ws;
        ws.output_format = ".jpg";
        ws.current_folder = "/nonexistent-veltran-bench/";
        std::vector<std::string> list = markedList();
        Insertintermediateimages1Click(ws, list, hooks);
    }
}
BENCHMARK(BM_IntermediateImages)->Unit(benchmark::kMillisecond);

}  // namespace
