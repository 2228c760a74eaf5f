// Responsiveness of the retouching tools on a 6000 × 4000 picture with a 100-pixel brush: one
// stroke step of each tool (what one mouse move costs) and the repaint of the pixels it
// changed in the image window, at 100 % and at a fitted 25 %.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "editing/retouch.h"
#include "editing/ui/picture_view.h"
#include "engine/image.h"

using namespace veltran;

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kBrush = 100;

const Image& photo()
{
    static const Image p = [] {
        Image img(kWidth, kHeight);
        std::uint32_t h = 99;
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = img.row(y);
            for (std::size_t i = 0; i < img.rowBytes(); ++i) {
                h = h * 1664525u + 1013904223u;
                row[i] = std::uint8_t((i / 3 + std::size_t(y)) / 40 + (h >> 29));
            }
        }
        return img;
    }();
    return p;
}

// The brush moves a few pixels per step across the middle, as a hand does.
struct Mouse {
    int step = 0;
    int x() { return 3000 + (step++ % 200) * 3; }
};

void BM_PaintStep(benchmark::State& state)
{
    Image pic = photo();
    Mouse m;
    for (auto _ : state) benchmark::DoNotOptimize(paintstep(pic, m.x(), 2000, kBrush, {20, 40, 200}));
}
BENCHMARK(BM_PaintStep)->Unit(benchmark::kMillisecond);

void BM_BlurStep(benchmark::State& state)
{
    Image pic = photo();
    RetouchRandom random;
    Mouse m;
    for (auto _ : state) benchmark::DoNotOptimize(blurstep(pic, m.x(), 2000, kBrush, random));
}
BENCHMARK(BM_BlurStep)->Unit(benchmark::kMillisecond);

void BM_SharpenStep(benchmark::State& state)
{
    Image pic = photo();
    static const Image sharpened = [] {
        Image s;
        sharpencopy(photo(), s);
        return s;
    }();
    Mouse m;
    for (auto _ : state) benchmark::DoNotOptimize(sharpenstep(pic, sharpened, m.x(), 2000, kBrush));
}
BENCHMARK(BM_SharpenStep)->Unit(benchmark::kMillisecond);

void BM_CleanStep(benchmark::State& state)
{
    Image pic = photo();
    const CleanColours colours = calculatecolours({60, 60, 60}, {255, 255, 255}, 60, 45);
    Mouse m;
    for (auto _ : state) benchmark::DoNotOptimize(cleanstep(pic, photo(), m.x(), 2000, kBrush, colours));
}
BENCHMARK(BM_CleanStep)->Unit(benchmark::kMillisecond);

void BM_CloneWithinStep(benchmark::State& state)
{
    Image pic = photo();
    Mouse m;
    for (auto _ : state) benchmark::DoNotOptimize(clonewithin(pic, photo(), m.x(), 2000, kBrush, 150, 40));
}
BENCHMARK(BM_CloneWithinStep)->Unit(benchmark::kMillisecond);

void BM_CloneToResultStep(benchmark::State& state)
{
    Image result = photo();
    Image depth(kWidth, kHeight);
    CloneToResult c;
    c.dx = 12;
    c.dy = -7;
    c.stacked = true;
    c.depth_colour = {200, 120, 0};
    Mouse m;
    for (auto _ : state) benchmark::DoNotOptimize(clonetoresult(photo(), result, depth, m.x(), 2000, kBrush, c));
}
BENCHMARK(BM_CloneToResultStep)->Unit(benchmark::kMillisecond);

// The image window's repaint after a step: the reductions of small zooms brought up to date
// and the changed display rectangle painted.
void BM_RepaintStep(benchmark::State& state)
{
    static const Image pic = photo();
    PictureView view;
    view.setPicture(&pic);
    const double zoom = double(state.range(0)) / 100;
    view.setDisplayedSize(QSize(int(kWidth * zoom), int(kHeight * zoom)));
    const int side = int((2 * kBrush + 1) * zoom) + 8;
    QImage target(side, side, QImage::Format_RGB32);
    // First paint builds the reductions, as the window's first display of the picture does.
    {
        QPainter p(&target);
        view.render(&p, QPoint(), QRegion(QRect(0, 0, side, side)));
    }
    Mouse m;
    for (auto _ : state) {
        const int x = m.x();
        view.pictureChanged(x - kBrush, 2000 - kBrush, x + kBrush, 2000 + kBrush + 1);
        QPainter p(&target);
        const QRect area(int((x - kBrush) * zoom) - 4, int((2000 - kBrush) * zoom) - 4, side, side);
        view.render(&p, QPoint(), QRegion(area));
    }
}
BENCHMARK(BM_RepaintStep)->ArgName("zoom")->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
