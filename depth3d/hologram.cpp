// Hologram stacking: sharpness (or colour) masks of every frame compared with their
// neighbours', the selected pixels projected over their frame's depth level, the views
// finished with sharpening and contrast, and the layer bitmaps.
#include "depth3d/hologram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "depth3d/projection_rows.h"
#include "engine/errors.h"
#include "engine/pixgraph.h"
#include "engine/row_clones.h"

namespace veltran {

namespace {

int radiusOf(const HologramSettings& s) { return std::max(1, s.filter_radius); }

// The mask of the colour mode: closeness of each 3 × 3 block to the target colour.
void colourmask(const Image& frame, Image::Bgr target, Image& mask)
{
    const int w = frame.width(), h = frame.height();
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            int d = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const std::uint8_t* row = frame.row(y + dy);
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::uint8_t* p = row + 3 * (x + dx);
                    const int red = std::abs(p[2] - target.r);
                    d += std::abs(p[0] - target.b) + std::abs(p[1] - target.g) + (dx == 0 && dy == 0 ? 8 * red : red);
                }
            }
            mask.row(y)[x] = std::uint8_t(255 - (d + 24) / 48);
        }
}

// The mask through the despeckling of the pixel primitives, which works on colour pictures:
// the mask is its blue byte.
void despecklemask(Image& mask)
{
    Image colour(mask.width(), mask.height());
    for (int y = 0; y < mask.height(); ++y) {
        const std::uint8_t* m = mask.row(y);
        std::uint8_t* c = colour.row(y);
        for (int x = 0; x < mask.width(); ++x) c[3 * x] = m[x];
    }
    despeckle(colour, colour, 2);
    for (int y = 0; y < mask.height(); ++y) {
        std::uint8_t* m = mask.row(y);
        const std::uint8_t* c = colour.row(y);
        for (int x = 0; x < mask.width(); ++x) m[x] = c[3 * x];
    }
}

}  // namespace

int holocontrast(const Image& S, int x, int y, int r, const SqrtTable& roots)
{
    const auto at = [&S](int px, int py) { return int(S.row(py)[px]); };
    const int a1 = at(x - r, y - r), a2 = at(x, y - r), a3 = at(x + r, y - r);
    const int b1 = at(x - r, y), b2 = at(x, y), b3 = at(x + r, y);
    const int c1 = at(x - r, y + r), c2 = at(x, y + r), c3 = at(x + r, y + r);
    const int l = (a1 + a3 + c1 + c3 + 12 * b2 + 2 * (a2 + c2 + b1 + b3)) / 24;
    const int m = 2 * l;
    const auto sq = [](long long v) { return v * v; };
    const long long whole = sq(a1 + c3 - m) + sq(a3 + c1 - m) + sq(2 * (a2 + c2 - m)) + sq(2 * (b1 + b3 - m)) +
                            sq(a1 - l) + sq(a3 - l) + sq(c1 - l) + sq(c3 - l) + sq(2 * a2 - m) + sq(2 * c2 - m) +
                            sq(2 * b1 - m) + sq(2 * b3 - m);
    // √(whole + 0.1) never lies near a half-way point (k + ½ would need whole = k² + k + 0.15),
    // so double precision rounds it as exactly as any wider arithmetic.
    const double v = std::sqrt(double(whole) + 0.1);
    const long long rv = static_cast<long long>(v + 0.5);
    if (v <= 127) return int(rv);
    // Above 1024 the root exceeds 32, which makes 294 and more: the cap.
    if (rv > 1024) return 255;
    return std::min(255, 8 * roots[int(rv)] + 38);
}

namespace {

// `holocontrast` of a whole row, x from `from` to `to`, in vector lanes: the same integer
// sums, the root in double precision (see holocontrast), and round(√v) for v above 127 taken
// from the root of the rounded value, which is what the table of rounded roots holds.
VELTRAN_ROW_CLONES
void contrastrow(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, int r, int from, int to,
                 std::uint8_t* out)
{
    for (int x = from; x <= to; ++x) {
        const int a1 = up[x - r], a2 = up[x], a3 = up[x + r];
        const int b1 = mid[x - r], b2 = mid[x], b3 = mid[x + r];
        const int c1 = down[x - r], c2 = down[x], c3 = down[x + r];
        const int l = (a1 + a3 + c1 + c3 + 12 * b2 + 2 * (a2 + c2 + b1 + b3)) / 24;
        const int m = 2 * l;
        const int e1 = a1 + c3 - m, e2 = a3 + c1 - m, e3 = 2 * (a2 + c2 - m), e4 = 2 * (b1 + b3 - m);
        const int f1 = a1 - l, f2 = a3 - l, f3 = c1 - l, f4 = c3 - l;
        const int g1 = 2 * a2 - m, g2 = 2 * c2 - m, g3 = 2 * b1 - m, g4 = 2 * b3 - m;
        const int whole = e1 * e1 + e2 * e2 + e3 * e3 + e4 * e4 + f1 * f1 + f2 * f2 + f3 * f3 + f4 * f4 + g1 * g1 + g2 * g2 +
                          g3 * g3 + g4 * g4;
        const double v = std::sqrt(double(whole) + 0.1);
        const int rv = int(v + 0.5);
        // The root of a whole number up to 1024 is at least 1/264 from any half-way point, so
        // single precision rounds it right.
        const int high = 8 * int(std::sqrt(float(rv)) + 0.5f) + 38;
        out[x] = std::uint8_t(v <= 127 ? rv : (rv > 1024 || high > 255) ? 255 : high);
    }
}

// n div d for 0 ≤ n ≤ 255·d and d ≤ 1000, in vector lanes: (n + ½)/d lies at least ½/d away
// from the whole numbers around it, far more than single precision can err below 256.
inline int quotient(int n, float reciprocal) { return int((float(n) + 0.5f) * reciprocal); }

VELTRAN_ROW_CLONES
void smoothrow(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, int w, int c3, std::uint8_t* out)
{
    const float reciprocal = 1.0f / float(c3 + 8);
    for (int x = 1; x <= w - 2; ++x) {
        const int ring = up[x - 1] + up[x] + up[x + 1] + mid[x - 1] + mid[x + 1] + down[x - 1] + down[x] + down[x + 1];
        out[x] = std::uint8_t(quotient(ring + c3 * mid[x], reciprocal));
    }
}

VELTRAN_ROW_CLONES
void maskrow(const std::uint8_t* t2, const std::uint8_t* t1, const std::uint8_t* m0, const std::uint8_t* b1,
             const std::uint8_t* b2, int r, int from, int to, int c5, std::uint8_t* out)
{
    const float reciprocal = 1.0f / float(c5 + 60);
    for (int x = from; x <= to; ++x) {
        const int sum = 2 * t2[x - 2 * r] + 3 * t2[x] + 2 * t2[x + 2 * r] + 4 * t1[x - r] + 6 * t1[x] + 4 * t1[x + r] +
                        3 * m0[x - 2 * r] + 6 * m0[x - r] + c5 * m0[x] + 6 * m0[x + r] + 3 * m0[x + 2 * r] + 4 * b1[x - r] +
                        6 * b1[x] + 4 * b1[x + r] + 2 * b2[x - 2 * r] + 3 * b2[x] + 2 * b2[x + 2 * r];
        out[x] = std::uint8_t(quotient(sum, reciprocal));
    }
}

}  // namespace

void holomask(const Image& frame, const HologramSettings& s, const SqrtTable& roots, Image& mask)
{
    const int w = frame.width(), h = frame.height();
    mask = Image(w, h, PixelFormat::Grey8);
    if (s.colour_mode) {
        colourmask(frame, s.target, mask);
    } else {
        const int r = radiusOf(s);
        const int c3 = int(std::nearbyint(18.0L / r + 2));
        const int c5 = r / 2 + 15;
        // Grey and contrast start black, so the border they never compute reads as 0.
        Image grey(w, h, PixelFormat::Grey8), smooth(w, h, PixelFormat::Grey8), C(w, h, PixelFormat::Grey8);
        for (int y = 1; y <= h - 2; ++y) {
            const std::uint8_t* src = frame.row(y);
            std::uint8_t* g = grey.row(y);
            for (int x = 0; x < w; ++x) g[x] = std::uint8_t((28 * src[3 * x] + 150 * src[3 * x + 1] + 77 * src[3 * x + 2]) >> 8);
        }
        for (int y = 1; y <= h - 2; ++y) smoothrow(grey.row(y - 1), grey.row(y), grey.row(y + 1), w, c3, smooth.row(y));
        for (int y = 2 * r; y <= h - 2 * r - 1; ++y)
            contrastrow(smooth.row(y - r), smooth.row(y), smooth.row(y + r), r, 2 * r, w - 2 * r - 1, C.row(y));
        for (int y = 2 * r; y <= h - 2 * r - 1; ++y)
            maskrow(C.row(y - 2 * r), C.row(y - r), C.row(y), C.row(y + r), C.row(y + 2 * r), r, 2 * r, w - 2 * r - 1, c5,
                    mask.row(y));
        (void)roots;
    }
    despecklemask(mask);
}

std::string layername(int level)
{
    std::string n = std::to_string(level);
    while (n.size() < 3) n = "0" + n;
    return "layer_" + n + ".bmp";
}

namespace {

class Drawer {
public:
    Drawer(const ViewGeometry& g, int levels, Image& right, Image& left)
        : g_(g), points_(g), rows_(g), levels_(levels), right_(right), left_(left)
    {
    }

    // `holopoint` at each of `count` depths for pixel (x, y).
    void holopoints(int x, int y, const std::uint8_t* colour, const long double* z, int count)
    {
        std::int32_t xr[10], xl[10], h[10];
        points_.place(x, y, z, count, xr, xl, h);
        for (int i = 0; i < count; ++i) put(colour, xr[i], xl[i], h[i]);
    }

    // The background plane: every pixel of a row at one depth.
    void plane(const Image& background, int y, long double z)
    {
        rows_.projectrow(z, y, row_);
        const std::uint8_t* src = background.row(y);
        for (int x = 2; x <= background.width() - 2; ++x)
            put(src + 3 * x, row_.x_right[std::size_t(x)], row_.x_left[std::size_t(x)], row_.h[std::size_t(x)]);
    }

    void put(const std::uint8_t* colour, std::int32_t xr, std::int32_t xl, std::int32_t h)
    {
        const int H = right_.height(), W = right_.width();
        if (!(2 < h && h < H - 2)) return;
        const int t = H - h;
        if (2 < xr && xr < W - 6) std::memcpy(right_.row(t) + 3 * xr, colour, 3);
        if (g_.set.stereo && 2 < xl && xl < W - 6) std::memcpy(left_.row(t) + 3 * xl, colour, 3);
    }

    // z of level f: round(f / levels × zlen − zlen / 2).
    long double depth(long double f) const
    {
        return std::nearbyint(f / levels_ * g_.zlen - static_cast<long double>(g_.zlen) / 2);
    }

private:
    const ViewGeometry& g_;
    PointProjector points_;
    RowProjector rows_;
    ProjectedRow row_;
    int levels_;
    Image& right_;
    Image& left_;
};

// The 3 × 3 sum around x of a mask's three rows, the centre counted twice.
inline int blocksum(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, int x)
{
    return up[x - 1] + up[x] + up[x + 1] + mid[x - 1] + 2 * mid[x] + mid[x + 1] + down[x - 1] + down[x] + down[x + 1];
}

}  // namespace

HologramOutcome hologram(const ViewGeometry& g, const Image& background, const HologramSettings& s,
                         const SqrtTable& roots, int depthLevels, const HologramSource& source, Image& right,
                         Image& left)
{
    HologramOutcome out;
    const int W = right.width(), H = right.height();
    const int levels = std::max(1, depthLevels);
    Drawer draw(g, levels, right, left);
    const int n = int(source.names.size());

    if (s.mean && background.width() == W && background.height() == H) {
        const long double z = draw.depth(n / 2);
        for (int y = 1; y <= H - 1; ++y) draw.plane(background, y, z);
    }
    if (n == 0) return out;

    const int r = radiusOf(s);
    const int r3 = 3 * r, r27 = 9 * r3;
    const int t = s.colour_mode ? (~s.tolerance & 0xFF) : ((9 * s.min_contrast) & 0xFF);
    static constexpr long double kSpread[10] = {0.5L, 0.4L, 0.3L, 0.2L, 0.1L, 0.0L, -0.1L, -0.2L, -0.3L, -0.4L};

    // From the far end when the specimen is seen from its front, so near levels come last.
    const bool backwards = g.cos_x * g.cos_r > 0;
    std::vector<std::string> order = source.names;
    if (backwards) std::reverse(order.begin(), order.end());
    const Image black(W, H), blackMask(W, H, PixelFormat::Grey8);
    const Image& canvas = background.width() == W && background.height() == H ? background : black;

    // The three-slot window of frames and masks; an unreadable file is left out.
    std::size_t nextName = 0;
    const auto readNext = [&](Image& frame, Image& mask) {
        while (nextName < order.size()) {
            const std::string& name = order[nextName++];
            try {
                frame = source.read(name);
            } catch (const UserError& e) {
                out.left_out.push_back({name, readFailure(e)});
                continue;
            }
            if (frame.width() != W || frame.height() != H)
                throw UserError(name + " is " + std::to_string(frame.width()) + " × " + std::to_string(frame.height()) +
                                " but the first frame is " + std::to_string(W) + " × " + std::to_string(H) + ".");
            holomask(frame, s, roots, mask);
            return true;
        }
        return false;
    };
    Image prev = canvas, cur, next, prevMask = blackMask, curMask, nextMask, layer;
    if (!readNext(cur, curMask)) return out;
    bool haveNext = readNext(next, nextMask);
    int level = backwards ? n - 1 : 0;
    for (;;) {
        if (!haveNext) {
            next = canvas;
            nextMask = blackMask;
        }
        if (s.export_layers) layer = Image(W, H);
        // The ten depths of this level's columns of points.
        long double depths[10];
        for (int i = 0; i < 10; ++i) depths[i] = draw.depth(level + kSpread[i]);
        for (int y = r3; y < H - r3; ++y) {
            const std::uint8_t *pu = prevMask.row(y - 1), *pm = prevMask.row(y), *pd = prevMask.row(y + 1);
            const std::uint8_t *cu = curMask.row(y - 1), *cm = curMask.row(y), *cd = curMask.row(y + 1);
            const std::uint8_t *nu = nextMask.row(y - 1), *nm = nextMask.row(y), *nd = nextMask.row(y + 1);
            for (int x = r27 / 3; 3 * x < 3 * W - r27; ++x) {
                const int X = blocksum(cu, cm, cd, x);
                if (X < 3 * t) continue;
                if (X < blocksum(pu, pm, pd, x) || X <= blocksum(nu, nm, nd, x)) continue;
                if (s.export_layers) std::memset(layer.row(y) + 3 * x, 255, 3);
                std::uint8_t colour[3];
                const std::uint8_t *a = prev.row(y) + 3 * x, *b = cur.row(y) + 3 * x, *c = next.row(y) + 3 * x;
                for (int k = 0; k < 3; ++k) colour[k] = std::uint8_t((a[k] + 4 * b[k] + c[k] + 3) / 6);
                draw.holopoints(x, y, colour, depths, 10);
            }
        }
        if (s.export_layers && source.write_layer) {
            source.write_layer(layer, layername(level));
            out.layers.push_back(layername(level));
        }
        if (!haveNext) break;
        level += backwards ? -1 : 1;
        std::swap(prev, cur);
        std::swap(cur, next);
        std::swap(prevMask, curMask);
        std::swap(curMask, nextMask);
        haveNext = readNext(next, nextMask);
        if (source.step) source.step();
    }

    // The views get their finish: sharpened, light and dark halves stretched.
    for (Image* view : {&right, &left}) {
        if (view == &left && !g.set.stereo) continue;
        sharpen(*view, *view, 2, 50);
        tonestretch(*view, *view, 15, 1);
        tonestretch(*view, *view, 30, 2);
    }
    return out;
}

}  // namespace veltran
