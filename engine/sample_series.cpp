// Renders the built-in sample focus series: a colourful textured scene with a known depth, and
// its frames blurred by a box whose radius grows with the distance from each frame's focus.
#include "engine/sample_series.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/stacking.h"

namespace veltran {

namespace {

// focusOf spreads the frames' focus planes evenly from kNearest to kFarthest, the same range the
// scene's depths span.
constexpr float kNearest = 0.05f;   // top of the dome
constexpr float kFarthest = 1.0f;   // far edge of the ground

// Mixes two coordinates and a salt into 32 bits with multiplies, xors and xor-shifts, so
// neighbouring inputs give unrelated values; equal arguments always give equal results, which
// keeps renders reproducible.
std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t salt)
{
    std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Dividing by 2^32 maps every hash into [0, 1): even 2^32 − 1 gives just under 1.
double hash01(std::int32_t x, std::int32_t y, std::uint32_t salt) { return hash(x, y, salt) / 4294967296.0; }

// Smooth value noise of the given period in pixels, 0..1.
double noise(double x, double y, double period, std::uint32_t salt)
{
    // Lattice points lie every `period` pixels; floor before the cast keeps negative coordinates
    // in the right cell, e.g. u = −0.3 gives cell −1 with a = 0.7.
    const double u = x / period, v = y / period;
    const double fu = std::floor(u), fv = std::floor(v);
    const auto ix = std::int32_t(fu), iy = std::int32_t(fv);
    double a = u - fu, b = v - fv;
    // The smoothstep 3t² − 2t³ gives zero slope at lattice points, so cells join without creases:
    // a = 0.25 becomes 0.15625, a = 0.5 stays 0.5.
    a = a * a * (3 - 2 * a);
    b = b * b * (3 - 2 * b);
    const double top = hash01(ix, iy, salt) * (1 - a) + hash01(ix + 1, iy, salt) * a;
    const double bottom = hash01(ix, iy + 1, salt) * (1 - a) + hash01(ix + 1, iy + 1, salt) * a;
    return top * (1 - b) + bottom * b;
}

struct Rgb {
    double r, g, b;
};

Rgb hsv(double h, double s, double v)
{
    // Wrapping the hue to [0, 1) lets callers pass any hue, e.g. 1.15 becomes 0.9 of a sector, so
    // i = 0.
    h = (h - std::floor(h)) * 6.0;
    // A tiny negative hue can wrap to exactly 1.0 and give 6.0 here; % 6 sends that to sector 0.
    const int i = int(h) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

// 0..1 maps to 0..255 with rounding, and values outside clamp: 1.02 gives 260, stored as 255.
std::uint8_t toByte(double v) { return std::uint8_t(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

}  // namespace

SampleScene rendersamplescene(const SampleSeriesSettings& settings)
{
    if (settings.width < 16 || settings.height < 16 || settings.frames < 2)
        throw std::invalid_argument("rendersamplescene: at least 16 × 16 pixels and two frames");
    checkNewPictureSize(settings.width, settings.height, "A sample frame");
    SampleScene scene;
    scene.settings = settings;
    const int W = settings.width, H = settings.height;
    // The dome radius is relative to the shorter side, so the dome stays round and inside the
    // picture whatever the aspect.
    const double s = std::min(W, H);
    // Below 1600 pixels wide the texture scale stays 1; at 3200 it is 2 and every textured period
    // doubles.
    const double unit = std::max(1.0, W / 1600.0);  // texture features grow with the picture
    const std::uint32_t seed = settings.seed;
    scene.sharp.resize(W, H);
    scene.depth.assign(std::size_t(W) * std::size_t(H), 0.f);

    // Dome centre and radius, then the block of steps in the right part of the picture; the dome
    // is tested first, so it wins where the two could overlap.
    const double domeX = 0.38 * W, domeY = 0.52 * H, domeR = 0.30 * s;
    const double stepX0 = 0.68 * W, stepX1 = 0.95 * W, stepY0 = 0.15 * H, stepY1 = 0.88 * H;
    // Top step farthest, bottom step nearest, all in front of the ground behind them.
    const float stepDepth[3] = {0.62f, 0.45f, 0.28f};

    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = scene.sharp.row(y);
        for (int x = 0; x < W; ++x) {
            // Fine grain at a few pixels in every object, so every frame has detail to judge.
            const double grain = noise(x, y, 2.5, seed) * 0.6 + noise(x, y, 7.0 * unit, seed + 1) * 0.4;
            const double patch = noise(x, y, 60.0 * unit, seed + 2);
            // Ground depth runs from 1.0 in the top row down to just above 0.75 in the bottom row.
            float z = float(kFarthest - 0.25 * double(y) / H);  // the ground rises toward the bottom
            Rgb c;
            const double dx = x - domeX, dy = y - domeY, d = std::sqrt(dx * dx + dy * dy);
            if (d < domeR) {
                // Hemisphere height: 1 at the dome's centre, 0 at its rim, so depth there meets
                // the ground's without a jump.
                const double h = std::sqrt(1.0 - (d / domeR) * (d / domeR));
                // At the centre z becomes kNearest; at the rim it stays the ground's depth.
                z = float(z - h * (z - kNearest));
                // Rings of latitude in changing colours, dotted.
                const double ring = 0.5 + 0.5 * std::sin(h * 18.0);
                // Angle in turns, −0.5..0.5; hsv wraps negative hues.
                const double angle = std::atan2(dy, dx) / (2 * M_PI);
                c = hsv(angle + 0.15 * ring, 0.75, 0.35 + 0.45 * grain + 0.2 * ring * (1 - grain));
            } else if (x >= stepX0 && x < stepX1 && y >= stepY0 && y < stepY1) {
                // Thirds of the block's height pick step 0, 1, 2 from the top; min keeps the index
                // inside stepDepth.
                const int step = std::min(2, int(3.0 * (y - stepY0) / (stepY1 - stepY0)));
                z = stepDepth[step];
                // Parity of the tile coordinates gives a checkerboard of 14·unit squares.
                const int tile = (int(x / (14 * unit)) + int(y / (14 * unit))) & 1;
                c = hsv(0.55 + 0.12 * step + 0.05 * tile, 0.65, 0.3 + 0.35 * tile + 0.35 * grain);
            } else {
                c = hsv(0.08 + 0.25 * patch, 0.55 + 0.3 * patch, 0.2 + 0.55 * grain + 0.15 * patch);
            }
            scene.depth[std::size_t(y) * std::size_t(W) + std::size_t(x)] = z;
            // Bytes are stored blue, green, red.
            row[3 * x] = toByte(c.b);
            row[3 * x + 1] = toByte(c.g);
            row[3 * x + 2] = toByte(c.r);
        }
    }

    // Running sums of every channel over the rectangle above and left of each corner. They
    // wrap at 2^32, but every box sum taken from them is small, so the differences are exact.
    const std::size_t stride = std::size_t(W + 1) * 3;
    // A zero first row and first column let box sums touching the picture's top or left edge use
    // the same four-corner formula.
    scene.area.assign(stride * std::size_t(H + 1), 0u);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* row = scene.sharp.row(y);
        std::uint32_t run[3] = {0, 0, 0};
        const std::uint32_t* above = scene.area.data() + std::size_t(y) * stride;
        std::uint32_t* cur = scene.area.data() + std::size_t(y + 1) * stride;
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c) {
                run[c] += row[3 * x + c];
                // Each cell adds this row's running sum to the cell above: the sum over all pixels
                // above and left, inclusive.
                cur[3 * (x + 1) + c] = above[3 * (x + 1) + c] + run[c];
            }
    }
    return scene;
}

namespace {
float focusOf(const SampleScene& scene, int index)
{
    // With 10 frames, index 0 focuses at 0.05, index 3 at about 0.367, index 9 at 1.0.
    return kNearest + (kFarthest - kNearest) * float(index) / float(scene.settings.frames - 1);
}
}  // namespace

namespace {

// The picture as the camera in `pose` takes it: bilinear, the scene's edge continued beyond it.
Image posed(const Image& flat, const SamplePose& pose)
{
    const int W = flat.width(), H = flat.height();
    Image out(W, H);
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = out.row(y);
        for (int x = 0; x < W; ++x) {
            double sx, sy;
            pose.scenepoint(W, H, x, y, sx, sy);
            // Clamping the source point repeats the edge pixels for points that fall outside the
            // scene.
            sx = std::clamp(sx, 0.0, W - 1.0);
            sy = std::clamp(sy, 0.0, H - 1.0);
            // Capping at W − 2 keeps ix + 1 in range; at sx = W − 1 this gives fx = 1, which picks
            // the last column exactly.
            const int ix = std::min(int(sx), W - 2), iy = std::min(int(sy), H - 2);
            const double fx = sx - ix, fy = sy - iy;
            const std::uint8_t* a = flat.row(iy) + 3 * ix;
            const std::uint8_t* b = flat.row(iy + 1) + 3 * ix;
            for (int c = 0; c < 3; ++c) {
                const double v = (1 - fy) * ((1 - fx) * a[c] + fx * a[c + 3]) + fy * ((1 - fx) * b[c] + fx * b[c + 3]);
                row[3 * x + c] = std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
    return out;
}

// Only the exact identity pose counts as still, so the sharp picture and the frames skip
// resampling and keep their bytes.
bool still(const SamplePose& p) { return p.x == 0 && p.y == 0 && p.zoom == 1 && p.degrees == 0; }

// Sensor noise: about normal, the same for the same frame and seed.
void addnoise(Image& img, double sigma, std::uint32_t salt)
{
    if (sigma <= 0) return;
    for (int y = 0; y < img.height(); ++y) {
        std::uint8_t* row = img.row(y);
        // x runs over bytes, so each channel gets its own noise.
        for (int x = 0; x < 3 * img.width(); ++x) {
            // Four uniform values: variance 4/12, so scaled by √3 to one.
            double u = 0;
            // Four salts per frame give four different uniforms; the sum lies in −2..2, so no
            // pixel moves by more than about 3.46·sigma.
            for (std::uint32_t k = 0; k < 4; ++k) u += hash01(x, y, salt * 4 + k) - 0.5;
            row[x] = std::uint8_t(std::clamp(std::lround(row[x] + sigma * std::sqrt(3.0) * u), 0L, 255L));
        }
    }
}

}  // namespace

void SamplePose::scenepoint(int width, int height, double px, double py, double& sx, double& sy) const
{
    const double cx = width / 2.0, cy = height / 2.0, r = degrees * M_PI / 180.0;
    // Undoes the zoom around the centre, rotates, then adds the shift; framepoint applies the
    // inverse in reverse order, so zoom 2 maps pixel cx + 10 to scene cx + 5 and back.
    const double u = (px - cx) / zoom, v = (py - cy) / zoom;
    sx = std::cos(r) * u - std::sin(r) * v + cx + x;
    sy = std::sin(r) * u + std::cos(r) * v + cy + y;
}

void SamplePose::framepoint(int width, int height, double sx, double sy, double& px, double& py) const
{
    const double cx = width / 2.0, cy = height / 2.0, r = degrees * M_PI / 180.0;
    const double u = sx - cx - x, v = sy - cy - y;
    px = zoom * (std::cos(r) * u + std::sin(r) * v) + cx;
    py = zoom * (-std::sin(r) * u + std::cos(r) * v) + cy;
}

SamplePose samplepose(const SampleScene& scene, int index)
{
    const SampleSeriesSettings& s = scene.settings;
    SamplePose p;
    // Offsets accumulate over frames 1..index, each frame's shake drawn from its own number, so
    // every frame's pose carries all earlier moves and frame 0 stays zero.
    for (int i = 1; i <= index; ++i) {
        p.x += s.drift_x + s.shake * (2 * hash01(i, 1, s.seed + 7) - 1);
        p.y += s.drift_y + s.shake * (2 * hash01(i, 2, s.seed + 7) - 1);
    }
    // Growth compounds: drift_scale 0.003 over 10 frames gives zoom 1.003^10, about 1.030.
    p.zoom = std::pow(1.0 + s.drift_scale, index);
    p.degrees = s.drift_degrees * index;
    return p;
}

Image sampleframe(const SampleScene& scene, int index)
{
    return sampleframe(scene, index, samplepose(scene, index), true);
}

Image sampletruth(const SampleScene& scene, const SamplePose& pose)
{
    return still(pose) ? scene.sharp : posed(scene.sharp, pose);
}

Image sampleframe(const SampleScene& scene, int index, const SamplePose& pose, bool noise)
{
    const int W = scene.settings.width, H = scene.settings.height;
    const float focus = focusOf(scene, index);
    // Blur radius in pixels per unit of depth distance: a few pixels for one focus step.
    const double spread = std::max(W / 64.0, 12.0);
    const std::size_t stride = std::size_t(W + 1) * 3;
    const std::uint32_t* sat = scene.area.data();
    Image out(W, H);
    // Mean of the square of half-width a, clipped to the picture, so edge pixels average fewer
    // neighbours.
    auto box = [&](int x, int y, int a, int c) {
        const int x0 = std::max(0, x - a), x1 = std::min(W, x + a + 1);
        const int y0 = std::max(0, y - a), y1 = std::min(H, y + a + 1);
        const std::uint32_t sum = sat[std::size_t(y1) * stride + 3 * std::size_t(x1) + c] -
                                  sat[std::size_t(y0) * stride + 3 * std::size_t(x1) + c] -
                                  sat[std::size_t(y1) * stride + 3 * std::size_t(x0) + c] +
                                  sat[std::size_t(y0) * stride + 3 * std::size_t(x0) + c];
        return double(sum) / double((x1 - x0) * (y1 - y0));
    };
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = out.row(y);
        for (int x = 0; x < W; ++x) {
            const float z = scene.depth[std::size_t(y) * std::size_t(W) + std::size_t(x)];
            const double r = spread * std::fabs(double(z) - focus);
            const int a = int(r);
            // Fractional radii blend two boxes: r = 2.3 gives 0.7 × box 2 + 0.3 × box 3; the
            // second box is skipped when f is 0.
            const double f = r - a;
            for (int c = 0; c < 3; ++c) {
                const double v = (1 - f) * box(x, y, a, c) + (f > 0 ? f * box(x, y, a + 1, c) : 0.0);
                row[3 * x + c] = std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
    // The blur is computed in scene geometry from scene depth, and the camera pose is applied
    // afterwards.
    if (!still(pose)) out = posed(out, pose);
    // The salt includes the frame index, so each frame's noise differs while the same seed repeats
    // it.
    if (noise) addnoise(out, scene.settings.noise, scene.settings.seed + 1000u + std::uint32_t(index));
    return out;
}

Image sampledepth(const SampleScene& scene)
{
    const int W = scene.settings.width, H = scene.settings.height;
    Image out(W, H, PixelFormat::Grey8);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            out.row(y)[x] = std::uint8_t(std::lround(255.0 * scene.depth[std::size_t(y) * std::size_t(W) + std::size_t(x)]));
    return out;
}

std::uint8_t sampledepthcode(const SampleScene& scene, float z)
{
    const int n = scene.settings.frames;
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (std::fabs(focusOf(scene, i) - z) < std::fabs(focusOf(scene, best) - z)) best = i;
    return depthcode(best + 1, n);  // the top entry is k = 1
}

std::string sampleframename(int index)
{
    char name[32];
    // index 0 gives "sample_01.jpg"; index 99 gives "sample_100.jpg", well inside the 32 bytes.
    std::snprintf(name, sizeof name, "sample_%02d.jpg", index + 1);
    return name;
}

}  // namespace veltran
