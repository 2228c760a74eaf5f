// The precise alignment: a sub-pixel similarity transform (shift, scale, angle) of a frame to
// its neighbour, fitted by inverse-compositional Gauss-Newton steps on a grey pyramid from the
// coarsest level to the finest, with the brightness of the two frames matched as the
// correlation coefficient does; then one bilinear resampling of the frame (align_warp.cpp).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "engine/align.h"
#include "engine/align_transform.h"
#include "engine/pixgraph.h"

namespace veltran {

namespace {

// The finest level the fit works on has at most this many pixels: camera frames are fitted on
// a picture halved once or twice, which keeps ample detail for the accuracy wanted and costs
// a fraction of reading the frame.
constexpr long long kFinestPixels = 2'500'000LL;
// The finest level is blurred (binomial, about 1.4 of its pixels): that takes out the finest
// grain, which would pull a bilinear fit toward whole pixels, and lessens the difference the
// focus makes between frames.
// The coarsest level keeps at least this many pixels on its shorter side.
constexpr int kCoarsestSide = 40;
// Sample points per level at most.
constexpr long long kSamplesFine = 160'000, kSamplesCoarse = 60'000;
// Integer offsets tried around the start at the coarsest level (a jump of 4·2^levels pixels).
constexpr int kReach = 4;
// Below this correlation the frame is taken as another scene.
constexpr double kMinCorrelation = 0.5;

// One level of the grey pyramid.
struct Plane {
    int w = 0, h = 0;
    std::vector<float> v;
    float at(int x, int y) const { return v[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
    // Bilinear; the caller keeps (x, y) inside [0, w − 1) × [0, h − 1).
    float lerp(double x, double y) const
    {
        const int ix = int(x), iy = int(y);
        const float fx = float(x - ix), fy = float(y - iy);
        const float* p = v.data() + std::size_t(iy) * std::size_t(w) + std::size_t(ix);
        const float top = p[0] + fx * (p[1] - p[0]);
        const float bottom = p[w] + fx * (p[w + 1] - p[w]);
        return top + fy * (bottom - top);
    }
};

// The binomial blur of four [1 2 1] passes in one: nine taps across, then nine down, the
// edge continued outward.
void smooth(Plane& p)
{
    static constexpr float k[9] = {1 / 256.f, 8 / 256.f, 28 / 256.f, 56 / 256.f, 70 / 256.f,
                                   56 / 256.f, 28 / 256.f, 8 / 256.f, 1 / 256.f};
    const int w = p.w, h = p.h;
    if (w < 9 || h < 9) return;
    std::vector<float> t(p.v.size());
    for (int y = 0; y < h; ++y) {
        const float* r = p.v.data() + std::size_t(y) * std::size_t(w);
        float* o = t.data() + std::size_t(y) * std::size_t(w);
        auto edge = [&](int x) {
            float s = 0;
            for (int i = 0; i < 9; ++i) s += k[i] * r[std::clamp(x + i - 4, 0, w - 1)];
            o[x] = s;
        };
        for (int x = 0; x < 4; ++x) edge(x);
        for (int x = 4; x < w - 4; ++x) {
            float s = 0;
            for (int i = 0; i < 9; ++i) s += k[i] * r[x + i - 4];
            o[x] = s;
        }
        for (int x = w - 4; x < w; ++x) edge(x);
    }
    for (int y = 0; y < h; ++y) {
        const float* rows[9];
        for (int i = 0; i < 9; ++i) rows[i] = t.data() + std::size_t(std::clamp(y + i - 4, 0, h - 1)) * std::size_t(w);
        float* o = p.v.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            float s = 0;
            for (int i = 0; i < 9; ++i) s += k[i] * rows[i][x];
            o[x] = s;
        }
    }
}

Plane halve(const Plane& s)
{
    Plane d;
    d.w = s.w / 2;
    d.h = s.h / 2;
    d.v.resize(std::size_t(d.w) * std::size_t(d.h));
    for (int y = 0; y < d.h; ++y) {
        const float* a = s.v.data() + std::size_t(2 * y) * std::size_t(s.w);
        const float* b = a + s.w;
        float* o = d.v.data() + std::size_t(y) * std::size_t(d.w);
        for (int x = 0; x < d.w; ++x) o[x] = 0.25f * (a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]);
    }
    return d;
}

// Levels from the finest (index 0 here, at `first` halvings of the frame) to the coarsest.
std::vector<Plane> pyramid(const Image& frame, int first)
{
    Image grey;
    if (first == 0) {
        greybmp(frame, grey);
    } else {
        Image half;
        halfsize(frame, half);
        greybmp(half, grey);
        for (int i = 1; i < first; ++i) {
            halfsize(grey, half);
            std::swap(grey, half);
        }
    }
    std::vector<Plane> levels(1);
    Plane& p0 = levels[0];
    // Halving leaves its last row and column black: they are not part of the picture.
    p0.w = first == 0 ? grey.width() : std::max(1, grey.width() - 1);
    p0.h = first == 0 ? grey.height() : std::max(1, grey.height() - 1);
    p0.v.resize(std::size_t(p0.w) * std::size_t(p0.h));
    for (int y = 0; y < p0.h; ++y) {
        const std::uint8_t* r = grey.row(y);
        float* o = p0.v.data() + std::size_t(y) * std::size_t(p0.w);
        for (int x = 0; x < p0.w; ++x) o[x] = r[x];
    }
    smooth(levels[0]);
    while (std::min(levels.back().w, levels.back().h) / 2 >= kCoarsestSide) levels.push_back(halve(levels.back()));
    return levels;
}

// The sample points of the reference at one level: positions from the centre, the reference's
// value less its mean, and the change of the value with each parameter (a, b, tx, ty).
struct Samples {
    std::vector<float> px, py, t;
    std::vector<std::array<float, 4>> sd;
    double sdT = 0;      // standard deviation of the reference's values
    double gradient = 0; // mean squared gradient
};

Samples samples(const Plane& ref, double cx, double cy, long long cap)
{
    Samples s;
    // 8 % margins keep the points inside the frame for any move the fit allows there.
    const int mx = std::max(2, int(0.08 * ref.w)), my = std::max(2, int(0.08 * ref.h));
    const int x0 = mx, x1 = ref.w - 1 - mx, y0 = my, y1 = ref.h - 1 - my;
    if (x1 <= x0 || y1 <= y0) return s;
    const double area = double(x1 - x0) * double(y1 - y0);
    const int step = std::max(1, int(std::ceil(std::sqrt(area / double(cap)))));
    double sum = 0;
    for (int y = y0; y < y1; y += step)
        for (int x = x0; x < x1; x += step) {
            const float gx = 0.5f * (ref.at(x + 1, y) - ref.at(x - 1, y));
            const float gy = 0.5f * (ref.at(x, y + 1) - ref.at(x, y - 1));
            const float px = float(x - cx), py = float(y - cy);
            s.px.push_back(px);
            s.py.push_back(py);
            s.t.push_back(ref.at(x, y));
            s.sd.push_back({gx * px + gy * py, gy * px - gx * py, gx, gy});
            sum += ref.at(x, y);
            s.gradient += double(gx) * gx + double(gy) * gy;
        }
    const double n = double(s.t.size());
    if (n == 0) return s;
    const double mean = sum / n;
    double var = 0;
    for (float& t : s.t) {
        t = float(t - mean);
        var += double(t) * t;
    }
    s.sdT = std::sqrt(var / n);
    s.gradient /= n;
    return s;
}

// Which parameters the fit moves.
struct Free {
    bool scale, angle;
};

// The frame's values at the sample points moved by m (translation in this level's pixels),
// zero-mean; false at points that fall outside. Returns the standard deviation of the values.
double moved(const Plane& img, const Samples& s, const Similarity& m, double cx, double cy, std::vector<float>& out,
             std::vector<std::uint8_t>& valid)
{
    const std::size_t n = s.t.size();
    out.resize(n);
    valid.resize(n);
    const double p = 1.0 + m.a, q = m.b;
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = p * s.px[i] - q * s.py[i] + m.tx + cx;
        const double y = q * s.px[i] + p * s.py[i] + m.ty + cy;
        const bool in = x >= 0 && y >= 0 && x < img.w - 1 && y < img.h - 1;
        valid[i] = in;
        if (!in) continue;
        out[i] = img.lerp(x, y);
        sum += out[i];
        ++count;
    }
    if (count < 16) return 0;
    const double mean = sum / double(count);
    double var = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (valid[i]) {
            out[i] = float(out[i] - mean);
            var += double(out[i]) * out[i];
        }
    return std::sqrt(var / double(count));
}

// Correlation coefficient of reference and moved frame over the samples.
double correlation(const Plane& img, const Samples& s, const Similarity& m, double cx, double cy)
{
    std::vector<float> v;
    std::vector<std::uint8_t> valid;
    if (moved(img, s, m, cx, cy, v, valid) == 0) return 0;
    double st = 0, tt = 0, vv = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (valid[i]) {
            st += double(s.t[i]) * v[i];
            tt += double(s.t[i]) * s.t[i];
            vv += double(v[i]) * v[i];
        }
    return tt > 0 && vv > 0 ? st / std::sqrt(tt * vv) : 0;
}

// m ∘ d⁻¹: the inverse-compositional update.
Similarity compose(const Similarity& m, const Similarity& d)
{
    const double p = 1.0 + d.a, q = d.b, det = p * p + q * q;
    // d⁻¹: linear part [[p, q], [−q, p]] / det, translation −(that · d.t).
    const double ip = p / det, iq = -q / det;
    const double itx = -(ip * d.tx - iq * d.ty), ity = -(iq * d.tx + ip * d.ty);
    const double mp = 1.0 + m.a, mq = m.b;
    Similarity r;
    r.a = mp * ip - mq * iq - 1.0;
    r.b = mq * ip + mp * iq;
    r.tx = mp * itx - mq * ity + m.tx;
    r.ty = mq * itx + mp * ity + m.ty;
    return r;
}

// Solves the normal equations of the free parameters; false when they are singular.
bool solve(std::array<std::array<double, 4>, 4> h, std::array<double, 4> g, const Free& free, std::array<double, 4>& x)
{
    int idx[4], n = 0;
    if (free.scale || free.angle) idx[n++] = 0;
    if (free.angle) idx[n++] = 1;
    idx[n++] = 2;
    idx[n++] = 3;
    double a[4][5];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) a[i][j] = h[std::size_t(idx[i])][std::size_t(idx[j])];
        a[i][n] = g[std::size_t(idx[i])];
    }
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        if (!(std::fabs(a[piv][c]) > 1e-12 * std::max(1.0, std::fabs(h[std::size_t(idx[c])][std::size_t(idx[c])]))))
            return false;
        for (int k = 0; k <= n; ++k) std::swap(a[c][k], a[piv][k]);
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            for (int k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
        }
    }
    x = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i) x[std::size_t(idx[i])] = a[i][n] / a[i][i];
    return true;
}

// Without resize the scale stays 1: the linear part keeps only its angle.
void keepScale(Similarity& m, const Free& free)
{
    if (free.scale) return;
    const double p = 1.0 + m.a, q = m.b, r = std::hypot(p, q);
    if (r <= 0) return;
    m.a = p / r - 1.0;
    m.b = q / r;
}

// Gauss-Newton steps at one level; m's translation in this level's pixels.
void refine(const Plane& img, const Samples& s, Similarity& m, double cx, double cy, const Free& free, int iterations,
            double radius)
{
    std::vector<float> v;
    std::vector<std::uint8_t> valid;
    // The normal matrix over all points, once; points that fall outside are taken out of it.
    std::array<std::array<double, 4>, 4> all{};
    for (const auto& d : s.sd)
        for (int r = 0; r < 4; ++r)
            for (int c = r; c < 4; ++c) all[std::size_t(r)][std::size_t(c)] += double(d[std::size_t(r)]) * d[std::size_t(c)];
    for (int it = 0; it < iterations; ++it) {
        const double sdI = moved(img, s, m, cx, cy, v, valid);
        if (sdI <= 0) return;
        const float gain = float(s.sdT / sdI);
        std::array<std::array<double, 4>, 4> h = all;
        std::array<double, 4> g{};
        for (std::size_t i = 0; i < v.size(); ++i) {
            const auto& d = s.sd[i];
            if (!valid[i]) {
                for (int r = 0; r < 4; ++r)
                    for (int c = r; c < 4; ++c) h[std::size_t(r)][std::size_t(c)] -= double(d[std::size_t(r)]) * d[std::size_t(c)];
                continue;
            }
            const float e = gain * v[i] - s.t[i];
            for (int r = 0; r < 4; ++r) g[std::size_t(r)] += double(d[std::size_t(r)]) * e;
        }
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < r; ++c) h[std::size_t(r)][std::size_t(c)] = h[std::size_t(c)][std::size_t(r)];
        // With rotation but no resize all four move and the scale found is taken out after.
        const Free f{free.scale || free.angle, free.angle};
        std::array<double, 4> d{};
        if (!solve(h, g, f, d)) return;
        Similarity delta{d[0], d[1], d[2], d[3]};
        m = compose(m, delta);
        keepScale(m, free);
        const double corner = (std::fabs(d[0]) + std::fabs(d[1])) * radius + std::hypot(d[2], d[3]);
        if (!(corner < 1e3)) return;
        if (corner < 0.003) return;
    }
}

// The translation at the coarsest level: integer offsets around the start, the best correlation.
void coarseSearch(const Plane& img, const Samples& s, Similarity& m, double cx, double cy)
{
    Similarity best = m;
    double bestC = -2;
    for (int oy = -kReach; oy <= kReach; ++oy)
        for (int ox = -kReach; ox <= kReach; ++ox) {
            Similarity t = m;
            t.tx += ox;
            t.ty += oy;
            const double c = correlation(img, s, t, cx, cy);
            if (c > bestC + 1e-9) bestC = c, best = t;
        }
    m = best;
}

struct Fit {
    bool ok = false;
    Similarity m;
    std::string problem;
};

Fit fit(const Image& reference, const Image& frame, const Similarity& start, const Free& free)
{
    Fit out;
    const int W = reference.width(), H = reference.height();
    int first = 0;
    while (((long long)W >> first) * ((long long)H >> first) > kFinestPixels) ++first;
    const std::vector<Plane> ref = pyramid(reference, first);
    const std::vector<Plane> img = pyramid(frame, first);
    const double c0x = (W - 1) / 2.0, c0y = (H - 1) / 2.0;
    // Both pictures need detail at the finest level: a flat or featureless frame has no
    // position to find.
    {
        const double cx = (c0x + 0.5) / (1 << first) - 0.5, cy = (c0y + 0.5) / (1 << first) - 0.5;
        for (const Plane* p : {&ref[0], &img[0]}) {
            const Samples s = samples(*p, cx, cy, kSamplesCoarse);
            if (s.t.size() < 16 || s.sdT < 0.5 || s.gradient < 0.25)
                return out.problem = "it shows too little detail to align", out;
        }
    }
    Similarity m = start;
    const int top = int(ref.size()) - 1;
    for (int level = top; level >= 0; --level) {
        const double f = double(1 << (level + first));
        const double cx = (c0x + 0.5) / f - 0.5, cy = (c0y + 0.5) / f - 0.5;
        const Plane& r = ref[std::size_t(level)];
        const Samples s = samples(r, cx, cy, level == 0 ? kSamplesFine : kSamplesCoarse);
        if (s.t.size() < 16 || s.sdT < 0.5) continue;
        Similarity lm = m;
        lm.tx /= f;
        lm.ty /= f;
        if (level == top) coarseSearch(img[std::size_t(level)], s, lm, cx, cy);
        refine(img[std::size_t(level)], s, lm, cx, cy, free, level == 0 ? 8 : 15, std::hypot(r.w, r.h) / 2);
        m = lm;
        m.tx *= f;
        m.ty *= f;
    }
    // The match is judged two levels above the finest, where the blur of the other focus
    // matters little and a different scene still shows.
    const int judge = std::min(2, top);
    const double f = double(1 << (judge + first));
    const double cx = (c0x + 0.5) / f - 0.5, cy = (c0y + 0.5) / f - 0.5;
    const Samples s = samples(ref[std::size_t(judge)], cx, cy, kSamplesCoarse);
    Similarity jm = m;
    jm.tx /= f;
    jm.ty /= f;
    const double c = correlation(img[std::size_t(judge)], s, jm, cx, cy);
    const double angle = std::fabs(m.degrees()), scale = m.scale();
    if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.tx) || !std::isfinite(m.ty) || c < kMinCorrelation ||
        scale < 0.9 || scale > 1.1 || angle > 10 || std::hypot(m.tx, m.ty) > 0.25 * std::min(W, H))
        return out.problem = "it does not match its neighbour", out;
    out.ok = true;
    out.m = m;
    return out;
}

}  // namespace

double Similarity::scale() const { return std::hypot(1.0 + a, b); }
double Similarity::degrees() const { return std::atan2(b, 1.0 + a) * 180.0 / std::numbers::pi; }

Image& alignprecise(AlignState& state, const Image& reference, Image& image)
{
    if (reference.isGrey() || image.isGrey() || reference.width() != image.width() ||
        reference.height() != image.height())
        throw std::invalid_argument("alignprecise: 24-bit pictures of the same size expected");
    state.unaligned = false;
    state.unaligned_reason.clear();
    if (image.empty()) return image;
    const Free free{state.options.resize, state.options.rotation};
    Similarity start = state.last;
    if (!free.scale) keepScale(start, free);
    if (!free.angle) start.b = 0;
    Fit f = fit(reference, image, start, free);
    // A start carried over from a frame that moved differently may lead astray: try afresh.
    if (!f.ok && (start.a != 0 || start.b != 0 || start.tx != 0 || start.ty != 0)) f = fit(reference, image, {}, free);
    if (!f.ok) {
        state.unaligned = true;
        state.unaligned_reason = f.problem;
        state.last = {};
        return image;
    }
    state.last = f.m;
    // A transform that moves no pixel by as much as a hundredth leaves the bytes alone.
    const double corner = (std::fabs(f.m.a) + std::fabs(f.m.b)) * std::hypot(image.width(), image.height()) / 2 +
                          std::hypot(f.m.tx, f.m.ty);
    if (corner >= 0.01) warpframe(image, f.m, state.spare, state.options.threads);
    return image;
}

}  // namespace veltran
