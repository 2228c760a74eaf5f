// Speed of the enhancement dialog's Test on a 6000 × 4000 picture with the dialog's default
// ticks (gamma, shadows, light and dark contrast) and with every step, next to decoding the
// picture as a JPEG with the program's loader.
#include <benchmark/benchmark.h>

#include "app/io/codecs.h"
#include "editing/enhance.h"

using namespace veltran;

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// The synthetic photo's pixels and the same pixels as a JPEG at quality 95, built together once.
struct Photo {
    Image picture;
    Bytes jpeg;
};

const Photo& photo()
{
    static const Photo p = [] {
        Photo out;
        out.picture = Image(kWidth, kHeight);
        std::uint32_t h = 4242;
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = out.picture.row(y);
            for (int x = 0; x < kWidth; ++x) {
                h = h * 1664525u + 1013904223u;
                // The top three bits of the generator give a noise of -4 to +3, added equally to
                // all three channels of a pixel.
                const int noise = int(h >> 29) - 4;
                // Each channel is a stepped pattern: the first rises every 25 columns and 40 rows,
                // giving 20 to 219 before noise, e.g. x = 50, y = 80 gives 2 + 2 + 20 = 24; the
                // second steps every 31 columns (40 to 219), the third every 17 rows (30 to 219).
                row[3 * x] = std::uint8_t(std::clamp((x / 25 + y / 40) % 200 + 20 + noise, 0, 255));
                row[3 * x + 1] = std::uint8_t(std::clamp((x / 31) % 180 + 40 + noise, 0, 255));
                row[3 * x + 2] = std::uint8_t(std::clamp((y / 17) % 190 + 30 + noise, 0, 255));
            }
        }
        out.jpeg = encodeJpeg(out.picture, JpegSettings{95});
        return out;
    }();
    return p;
}

void BM_DecodeJpeg(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(decodeJpeg(photo().jpeg, "photo.jpg"));
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

void BM_TestDefaults(benchmark::State& state)
{
    const EnhanceSettings s;
    for (auto _ : state) benchmark::DoNotOptimize(enhancechain(photo().picture, s, false, 100));
}
BENCHMARK(BM_TestDefaults)->Unit(benchmark::kMillisecond);

void BM_TestEveryStep(benchmark::State& state)
{
    EnhanceSettings s;
    // Every optional step is switched on, including those left off by default.
    s.median = s.sharp = s.bright = s.saturation = true;
    s.offset = {true, true, true};
    // Offsets and the angle are passed as text, one offset per channel.
    s.offset_value = {"5", "-3", "2"};
    s.gain = {true, true, true};
    s.rotate = true;
    s.angle = "90";
    s.flip = s.negative = true;
    for (auto _ : state) benchmark::DoNotOptimize(enhancechain(photo().picture, s, false, 100));
}
BENCHMARK(BM_TestEveryStep)->Unit(benchmark::kMillisecond);

void BM_Histogram(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(drawhistogram(histogram(photo().picture)));
}
BENCHMARK(BM_Histogram)->Unit(benchmark::kMicrosecond);

}  // namespace
