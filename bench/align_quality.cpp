// Quality of the two alignment methods on the sample series shot by a drifting camera (shift
// with shake, 0.3 % scale and 0.2° rotation per frame, sensor noise): how far each aligned
// frame lies from where it belongs at the four corners, and the PSNR of the stacked result
// against the all-sharp truth. Reported as counters; the time is that of the whole check.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/align.h"
#include "engine/align_transform.h"
#include "engine/errors.h"
#include "engine/pixgraph.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

using namespace veltran;

namespace {

constexpr int kWidth = 1200, kHeight = 900, kFrames = 8;

struct Series {
    SampleScene scene;
    std::vector<Image> frames;
};

const Series& series()
{
    static const Series s = [] {
        SampleSeriesSettings set;
        set.width = kWidth;
        set.height = kHeight;
        set.frames = kFrames;
        set.drift_x = 3.0;
        set.drift_y = -2.0;
        set.shake = 7.0;  // neighbours up to about 14 px apart
        set.drift_scale = 0.003;
        set.drift_degrees = 0.2;
        set.noise = 3.0;
        Series out{rendersamplescene(set), {}};
        for (int i = 0; i < kFrames; ++i) out.frames.push_back(sampleframe(out.scene, i));
        return out;
    }();
    return s;
}

double greyAt(const Image& g, double x, double y)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    auto v = [&g](int a, int b) { return double(g.grey(a, b)); };
    return (1 - fy) * ((1 - fx) * v(ix, iy) + fx * v(ix + 1, iy)) + fy * ((1 - fx) * v(ix, iy + 1) + fx * v(ix + 1, iy + 1));
}

// Where the content of grey picture a's block around (cx, cy) lies in b: a whole-pixel search
// of ±6 pixels, then Lucas-Kanade steps to a hundredth of a pixel. Returns the distance.
double offsetAt(const Image& a, const Image& b, int cx, int cy)
{
    constexpr int half = 40;
    auto sad = [&](int ox, int oy) {
        long s = 0;
        for (int y = cy - half; y <= cy + half; y += 2)
            for (int x = cx - half; x <= cx + half; x += 2) s += std::abs(int(a.grey(x, y)) - int(b.grey(x + ox, y + oy)));
        return s;
    };
    long best = -1;
    double dx = 0, dy = 0;
    for (int oy = -6; oy <= 6; ++oy)
        for (int ox = -6; ox <= 6; ++ox)
            if (const long e = sad(ox, oy); best < 0 || e < best) best = e, dx = ox, dy = oy;
    for (int it = 0; it < 30; ++it) {
        double hxx = 0, hxy = 0, hyy = 0, rx = 0, ry = 0;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x) {
                const double gx = 0.5 * (a.grey(x + 1, y) - a.grey(x - 1, y));
                const double gy = 0.5 * (a.grey(x, y + 1) - a.grey(x, y - 1));
                const double e = greyAt(b, x + dx, y + dy) - a.grey(x, y);
                hxx += gx * gx, hxy += gx * gy, hyy += gy * gy, rx += gx * e, ry += gy * e;
            }
        const double det = hxx * hyy - hxy * hxy;
        if (det <= 0) break;
        const double sx = -(hyy * rx - hxy * ry) / det, sy = -(hxx * ry - hxy * rx) / det;
        dx += sx;
        dy += sy;
        if (std::hypot(sx, sy) < 0.001) break;
    }
    return std::hypot(dx, dy);
}

// The largest offset at four points 10 % in from the corners.
double cornerOffset(const Image& aligned, const Image& ideal)
{
    Image ga, gb;
    greybmp(ideal, ga);
    greybmp(aligned, gb);
    double worst = 0;
    for (double fy : {0.1, 0.9})
        for (double fx : {0.1, 0.9})
            worst = std::max(worst, offsetAt(ga, gb, int(fx * kWidth), int(fy * kHeight)));
    return worst;
}

double psnr(const Image& a, const Image& b)
{
    // The inner 80 %: the edges hold what the moves left there.
    double sum = 0;
    long n = 0;
    for (int y = kHeight / 10; y < kHeight * 9 / 10; ++y)
        for (int x = 3 * (kWidth / 10); x < 3 * (kWidth * 9 / 10); ++x) {
            const double d = double(a.row(y)[x]) - double(b.row(y)[x]);
            sum += d * d;
            ++n;
        }
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

// Argument: 0 classic, 1 precise. Counters: corner_px_max and corner_px_mean over the frames
// aligned as a stacking run aligns them (each to the one before, from the bottom up), and
// psnr_db of the stack made with "Align 1x" and rotation correction on.
void BM_AlignQuality(benchmark::State& state)
{
    const Series& s = series();
    const AlignMethod method = state.range(0) ? AlignMethod::Precise : AlignMethod::Classic;
    double worst = 0, mean = 0, db = 0;
    int unaligned = 0;
    for (auto _ : state) {
        Workspace ws;
        ws.align_method = method;
        ws.correct_rotation = true;
        ws.output_format = ".bmp";
        const SamplePose base = samplepose(s.scene, kFrames - 1);
        AlignState st;
        resetalign(st, ws);
        Image reference = s.frames.back(), spare;
        const Image truth = sampletruth(s.scene, base);
        worst = mean = 0;
        for (int k = kFrames - 2; k >= 0; --k) {
            // Each frame is aligned as the run aligns it; the transform found is applied to the
            // all-sharp picture in the frame's pose as well, whose detail at every corner shows
            // where the transform put it.
            Image img = s.frames[std::size_t(k)];
            Image probe = sampletruth(s.scene, samplepose(s.scene, k));
            if (method == AlignMethod::Precise) {
                alignimage(st, reference, img, false);
                if (!st.unaligned) warpframe(probe, st.last, spare);
            } else {
                // alignimage's steps, so the same moves can be made on the probe.
                const std::int32_t dx0 = st.dx, dy0 = st.dy;
                const double a0 = st.a;
                Image gr, gi;
                greybmp(reference, gr);
                greybmp(img, gi);
                alignsearch(st, gr, gi);
                for (Image* p : {&img, &probe}) {
                    zoomframe(*p, 1.0 + st.s, 1.0 + st.s);
                    rotateframe(*p, kWidth / 2, kHeight / 2, st.a);
                    shiftbmp(*p, st.dx, st.dy);
                }
                st.dx = std::int32_t(std::nearbyint(st.dx + 0.5L * (st.dx - dx0)));
                st.dy = std::int32_t(std::nearbyint(st.dy + 0.5L * (st.dy - dy0)));
                st.s = 0.5 * st.s;
                st.a = double(st.a + 0.3L * (st.a - a0));
            }
            if (st.unaligned) ++unaligned; else reference = img;
            const double e = cornerOffset(probe, truth);
            worst = std::max(worst, e);
            mean += e / (kFrames - 1);
        }

        std::map<std::string, Image> files;
        std::vector<std::string> list;
        for (int i = 0; i < kFrames; ++i) {
            files["f" + std::to_string(i) + ".bmp"] = s.frames[std::size_t(i)];
            list.push_back("[X] f" + std::to_string(i) + ".bmp");
        }
        StackHooks hooks;
        hooks.load = [&files](Workspace& w, const std::string& name) { w.bmp_load = files.at(name); };
        hooks.save = [](Workspace& w, const Image&, const std::string& name) { w.last_saved_name = name; };
        hooks.single_run = true;
        ws.stacking.align = true;
        BnGoStackClick(ws, list, hooks);
        db = psnr(ws.bmp_result, sampletruth(s.scene, base));
    }
    state.counters["corner_px_max"] = worst;
    state.counters["corner_px_mean"] = mean;
    state.counters["psnr_db"] = db;
    state.counters["unaligned"] = unaligned;
}
BENCHMARK(BM_AlignQuality)->ArgName("precise")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same stack without alignment, and the truth against itself shifted by a pixel, to read
// the PSNR figures by.
void BM_AlignQualityUnaligned(benchmark::State& state)
{
    const Series& s = series();
    double db = 0;
    for (auto _ : state) {
        Workspace ws;
        ws.output_format = ".bmp";
        std::map<std::string, Image> files;
        std::vector<std::string> list;
        for (int i = 0; i < kFrames; ++i) {
            files["f" + std::to_string(i) + ".bmp"] = s.frames[std::size_t(i)];
            list.push_back("[X] f" + std::to_string(i) + ".bmp");
        }
        StackHooks hooks;
        hooks.load = [&files](Workspace& w, const std::string& name) { w.bmp_load = files.at(name); };
        hooks.save = [](Workspace& w, const Image&, const std::string& name) { w.last_saved_name = name; };
        hooks.single_run = true;
        BnGoStackClick(ws, list, hooks);
        db = psnr(ws.bmp_result, sampletruth(s.scene, samplepose(s.scene, kFrames - 1)));
    }
    state.counters["psnr_db"] = db;
}
BENCHMARK(BM_AlignQualityUnaligned)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
