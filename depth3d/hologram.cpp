// Hologram stacking: sharpness (or colour) masks of every frame compared with their
// neighbours', the selected pixels projected over their frame's depth level, the views
// finished with sharpening and contrast, and the layer bitmaps.
#include "depth3d/hologram.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "depth3d/projection_rows.h"
#include "engine/errors.h"
#include "engine/pixgraph.h"
#include "engine/row_clones.h"

namespace veltran {

std::string layername(int level)
{
    std::string n = std::to_string(level);
    while (n.size() < 3) n = "0" + n;
    return "layer_" + n + ".bmp";
}

namespace {

// Marks the pixels whose columns of points the two ends do not fix (a doubt at an end, the
// ends at different heights, or in a view whose places are not steady, at different
// columns); tells whether there is any. `right` and `left` are left out when steady.
VELTRAN_ROW_CLONES
bool whichneedall(const std::int64_t* __restrict d0, const std::int64_t* __restrict d1, const std::int32_t* __restrict h0,
                  const std::int32_t* __restrict h1, const std::int32_t* right0, const std::int32_t* right1,
                  const std::int32_t* left0, const std::int32_t* left1, int n, std::uint8_t* __restrict flags)
{
    std::uint8_t any = 0;
    for (int p = 0; p < n; ++p) {
        const bool bad = ((d0[p] | d1[p]) != 0) | (h0[p] != h1[p]);
        flags[p] = bad;
        any |= flags[p];
    }
    if (right0)
        for (int p = 0; p < n; ++p) {
            flags[p] |= right0[p] != right1[p];
            any |= flags[p];
        }
    if (left0)
        for (int p = 0; p < n; ++p) {
            flags[p] |= left0[p] != left1[p];
            any |= flags[p];
        }
    return any != 0;
}

class Drawer {
public:
    Drawer(const ViewGeometry& g, int levels, Image& right, Image& left)
        : g_(g), points_(g), rows_(g), levels_(levels), right_(right), left_(left)
    {
    }

    // Sets up the depths of a level's columns of points (non-increasing whole numbers).
    void columns(const long double* z, int count)
    {
        z_.assign(z, z + count);
        // A pixel's places at neighbouring depths lie |k| · (z_i − z_i+1) apart (k the
        // column's or height's change per unit of depth). At least 1e-8 apart, no rounding
        // error can swap two of them; less than one apart, no whole place is skipped.
        long double least = 0, most = 0;
        for (int i = 0; i + 1 < count; ++i) {
            const long double gap = z[i] - z[i + 1];
            if (gap > 0 && (least == 0 || gap < least)) least = gap;
            most = std::max(most, gap);
        }
        const auto steady = [least, most](long double k) {
            k = std::fabs(k);
            return k * least >= 1e-8L && k * most <= 1 - 1e-8L;
        };
        rightSteady_ = steady(g_.cos_x * g_.sin_r);
        leftSteady_ = steady(g_.cos_x * g_.sin_l);
    }

    // `holopoint` for the selected pixels xs of row y (the colour of pixel x at byte 3x of
    // `colours`) at each
    // depth of the level, drawn pixel by pixel, depth by depth: the order in which later
    // points cover earlier ones.
    //
    // Without perspective a place is a whole-number rounding of a term linear in the depth,
    // and the 80-bit value the points are defined by lies within 1e-9 of it. When the first
    // and last point of a pixel have the same height and neither lies in doubt (within a
    // millionth of a half-way point), every point between has that height too. If the
    // column's places are steady (see columns), they then run through every column from the
    // first point's to the last one's, one way, each once or more in a row. Drawing each of
    // those columns once, in that order, leaves what the ten points leave; the other pixels
    // get all ten.
    void holopoints(int y, const std::int32_t* xs, const std::uint8_t* colours, std::size_t n)
    {
        const int count = int(z_.size());
        if (n == 0 || count == 0) return;
        if (points_.perspective() || count < 2) {
            all(y, xs, n, count);
            for (std::size_t p = 0; p < n; ++p) drawall(colours + 3 * xs[p], p, n, count);
            return;
        }
        ends_.resize(6 * n);
        endDoubts_.resize(2 * n);
        std::int32_t *xr0 = ends_.data(), *xl0 = xr0 + n, *h0 = xl0 + n;
        std::int32_t *xr1 = h0 + n, *xl1 = xr1 + n, *h1 = xl1 + n;
        std::int64_t *d0 = endDoubts_.data(), *d1 = d0 + n;
        points_.placetwo(y, xs, int(n), z_.front(), z_.back(), {xr0, xl0, h0, d0}, {xr1, xl1, h1, d1});
        others_.clear();
        flags_.resize(n);
        if (whichneedall(d0, d1, h0, h1, rightSteady_ ? nullptr : xr0, xr1, g_.set.stereo && !leftSteady_ ? xl0 : nullptr,
                         xl1, int(n), flags_.data()))
            for (std::size_t p = 0; p < n; ++p)
                if (flags_[p]) others_.push_back(xs[p]);
        const std::size_t m = others_.size();
        if (m > 0) all(y, others_.data(), m, count);
        const int H = right_.height(), W = right_.width();
        std::size_t next = 0;
        for (std::size_t p = 0; p < n; ++p) {
            const std::uint8_t* colour = colours + 3 * xs[p];
            if (next < m && others_[next] == xs[p]) {
                drawall(colour, next++, m, count);
                continue;
            }
            const int h = h0[p];
            if (!(2 < h && h < H - 2)) continue;
            run(right_.row(H - h), xr0[p], xr1[p], W, colour);
            if (g_.set.stereo) run(left_.row(H - h), xl0[p], xl1[p], W, colour);
        }
    }

    // Columns a to b of a view's row, in that order, those inside drawn. Mostly they are the
    // same or neighbours: then a and b are drawn without asking which (drawing a place
    // twice with one colour changes nothing), which keeps the branches predictable.
    static void run(std::uint8_t* row, std::int32_t a, std::int32_t b, int W, const std::uint8_t* colour)
    {
        const auto draw = [row, W, colour](std::int32_t x) {
            if (2 < x && x < W - 6) std::memcpy(row + 3 * x, colour, 3);
        };
        if (b - a <= 1 && a - b <= 1) {
            draw(a);
            draw(b);
            return;
        }
        const std::int32_t step = a <= b ? 1 : -1;
        for (std::int32_t x = a;; x += step) {
            draw(x);
            if (x == b) break;
        }
    }

    // The background plane: every pixel of a row at one depth.
    void plane(const Image& background, int y, long double z)
    {
        rows_.projectrow(z, y, row_);
        const std::uint8_t* src = background.row(y);
        for (int x = 2; x <= background.width() - 2; ++x)
            put(src + 3 * x, row_.x_right[std::size_t(x)], row_.x_left[std::size_t(x)], row_.h[std::size_t(x)]);
    }

    void put(const std::uint8_t* colour, std::int32_t xr, std::int32_t xl, std::int32_t h, bool right = true,
             bool left = true)
    {
        const int H = right_.height(), W = right_.width();
        if (!(2 < h && h < H - 2)) return;
        const int t = H - h;
        if (right && 2 < xr && xr < W - 6) std::memcpy(right_.row(t) + 3 * xr, colour, 3);
        if (left && g_.set.stereo && 2 < xl && xl < W - 6) std::memcpy(left_.row(t) + 3 * xl, colour, 3);
    }

    // z of level f: round(f / levels × zlen − zlen / 2).
    long double depth(long double f) const
    {
        return std::nearbyint(f / levels_ * g_.zlen - static_cast<long double>(g_.zlen) / 2);
    }

private:
    // The places of pixels xs at every depth: pixel p at depth i goes to i·n + p.
    void all(int y, const std::int32_t* xs, std::size_t n, int count)
    {
        const std::size_t size = n * std::size_t(count);
        xr_.resize(size);
        xl_.resize(size);
        h_.resize(size);
        points_.placecolumns(y, xs, int(n), z_.data(), count, xr_.data(), xl_.data(), h_.data());
    }

    // Pixel p of n at every depth; a place just drawn with the same colour is not drawn again.
    void drawall(const std::uint8_t* colour, std::size_t p, std::size_t n, int count)
    {
        std::int32_t lastRight = -1, lastLeft = -1, lastRightH = -1, lastLeftH = -1;
        for (int i = 0; i < count; ++i) {
            const std::size_t at = std::size_t(i) * n + p;
            const std::int32_t h = h_[at], xr = xr_[at], xl = xl_[at];
            const bool right = xr != lastRight || h != lastRightH, left = xl != lastLeft || h != lastLeftH;
            put(colour, xr, xl, h, right, left);
            lastRight = xr;
            lastRightH = h;
            lastLeft = xl;
            lastLeftH = h;
        }
    }

    const ViewGeometry& g_;
    PointProjector points_;
    RowProjector rows_;
    ProjectedRow row_;
    std::vector<std::int32_t> xr_, xl_, h_, ends_, others_;
    std::vector<std::int64_t> endDoubts_;
    std::vector<std::uint8_t> flags_;
    std::vector<long double> z_;
    bool rightSteady_ = false, leftSteady_ = false;
    int levels_;
    Image& right_;
    Image& left_;
};

// The colours of a row's pixels as `holoselect` takes them, per byte: (previous + 4 × current
// + next + 3) div 6, for bytes from..to. A whole row at once in vector lanes costs less than
// the selected pixels one by one.
VELTRAN_ROW_CLONES
void mixrow(const std::uint8_t* __restrict before, const std::uint8_t* __restrict here, const std::uint8_t* __restrict after,
            int from, int to, std::uint8_t* __restrict out)
{
    for (int i = from; i <= to; ++i) out[i] = std::uint8_t(std::uint16_t(before[i] + 4 * here[i] + after[i] + 3) / 6);
}

// `holoselect`'s test for pixels from..to of a row: 1 where the current mask's block sum X is
// at least `least`, at least the previous mask's and above the next mask's.
VELTRAN_ROW_CLONES
void selectrow(const std::uint16_t* __restrict previous, const std::uint16_t* __restrict current,
               const std::uint16_t* __restrict next, int from, int to, int least, std::uint8_t* __restrict chosen)
{
    const std::uint16_t atLeast = std::uint16_t(least);
    for (int x = from; x <= to; ++x) {
        const std::uint16_t X = current[x];
        chosen[x] = std::uint8_t((X >= atLeast) & (X >= previous[x]) & (X > next[x]));
    }
}

}  // namespace

HologramOutcome hologram(const ViewGeometry& g, const Image& background, const HologramSettings& s,
                         const SqrtTable&, int depthLevels, const HologramSource& source, Image& right,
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

    const int r = s.radius();
    const int r3 = 3 * r, r27 = 9 * r3;
    const int t = s.colour_mode ? (~s.tolerance & 0xFF) : ((9 * s.min_contrast) & 0xFF);
    static constexpr long double kSpread[10] = {0.5L, 0.4L, 0.3L, 0.2L, 0.1L, 0.0L, -0.1L, -0.2L, -0.3L, -0.4L};

    // From the far end when the specimen is seen from its front, so near levels come last.
    const bool backwards = g.cos_x * g.cos_r > 0;
    std::vector<std::string> order = source.names;
    if (backwards) std::reverse(order.begin(), order.end());
    Image black;
    if (background.width() != W || background.height() != H) black = Image(W, H);
    const Image& canvas = black.empty() ? background : black;
    // Before the first and after the last frame the sums are 0: one row of them serves all.
    const std::vector<std::uint16_t> noSums(static_cast<std::size_t>(W), 0);

    // The three-slot window of frames and masks; an unreadable file is left out. The grey
    // plane of the sharpness mask is made from each row as it is decoded, while it is at hand.
    HoloMaskPlanes planes;
    Image grey;
    int greyRows = 0;
    const RowDone greyRow = [&grey, &greyRows](const Image& frame, int y) {
        hologreyrow(frame, y, grey);
        ++greyRows;
    };
    std::size_t nextName = 0;
    const auto readNext = [&](Image& frame, SumPlane& sums) {
        while (nextName < order.size()) {
            const std::string& name = order[nextName++];
            try {
                // The new frame takes over the memory of the slot's old one.
                greyRows = 0;
                frame = source.read(name, std::move(frame), s.colour_mode ? RowDone() : greyRow);
            } catch (const UserError& e) {
                out.left_out.push_back({name, readFailure(e)});
                continue;
            }
            if (frame.width() != W || frame.height() != H)
                throw UserError(name + " is " + std::to_string(frame.width()) + " × " + std::to_string(frame.height()) +
                                " but the first frame is " + std::to_string(W) + " × " + std::to_string(H) + ".");
            // A reader that did not tell of every row leaves the grey plane to the mask.
            holosums(frame, s, planes, sums, greyRows == H && !s.colour_mode ? &grey : nullptr);
            return true;
        }
        return false;
    };
    // Three slots of frames and their block sums, taken in turn; the window points into them
    // (or, before the first and after the last frame, at the canvas and zero sums).
    Image slot[3], layer;
    SumPlane slotSums[3];
    // Bytes past the last column stay 0 for the reads 64 at a time.
    std::vector<std::uint8_t> chosen(std::size_t(W) + 64), colours(3 * std::size_t(W));
    std::vector<std::int32_t> xs(static_cast<std::size_t>(W));
    int c = 0, nx = 1;
    if (!readNext(slot[c], slotSums[c])) return out;
    bool haveNext = readNext(slot[nx], slotSums[nx]);
    const Image *prev = &canvas, *cur = &slot[c], *next = nullptr;
    const std::uint16_t *prevMask = nullptr, *curMask = slotSums[c].data(), *nextMask = nullptr;
    int level = backwards ? n - 1 : 0;
    for (;;) {
        next = haveNext ? &slot[nx] : &canvas;
        nextMask = haveNext ? slotSums[nx].data() : nullptr;
        if (s.export_layers) layer = Image(W, H);
        // The ten depths of this level's columns of points.
        long double depths[10];
        for (int i = 0; i < 10; ++i) depths[i] = draw.depth(level + kSpread[i]);
        draw.columns(depths, 10);
        const int from = r27 / 3, to = W - 1 - r27 / 3;
        for (int y = r3; y < H - r3 && from <= to; ++y) {
            const std::size_t at = std::size_t(y) * std::size_t(W);
            selectrow(prevMask ? prevMask + at : noSums.data(), curMask + at, nextMask ? nextMask + at : noSums.data(), from,
                      to, 3 * t, chosen.data());
            std::size_t count = 0;
            const std::uint8_t *before = prev->row(y), *here = cur->row(y), *after = next->row(y);
            // The selected columns, 64 at a time as the bits of one number (each byte of 0 or
            // 1 gives its bit through a multiplication), found by their lowest set bits: a
            // random selection then costs one unpredictable branch per 64 columns, not per
            // column.
            for (int x0 = from; x0 <= to; x0 += 64) {
                std::uint64_t bits = 0;
                for (int k = 0; k < 8; ++k) {
                    std::uint64_t eight;
                    std::memcpy(&eight, chosen.data() + x0 + 8 * k, 8);
                    bits |= ((eight * 0x0102040810204080ull) >> 56) << (8 * k);
                }
                for (; bits != 0; bits &= bits - 1) xs[count++] = x0 + std::countr_zero(bits);
            }
            if (s.export_layers)
                for (std::size_t p = 0; p < count; ++p) std::memset(layer.row(y) + 3 * xs[p], 255, 3);
            // Only the stretch of the row between the first and the last selected pixel.
            if (count > 0) mixrow(before, here, after, 3 * xs[0], 3 * xs[count - 1] + 2, colours.data());
            draw.holopoints(y, xs.data(), colours.data(), count);
        }
        if (s.export_layers && source.write_layer) {
            source.write_layer(layer, layername(level));
            out.layers.push_back(layername(level));
        }
        if (!haveNext) break;
        level += backwards ? -1 : 1;
        const int free = 3 - c - nx;
        prev = cur;
        prevMask = curMask;
        c = nx;
        nx = free;
        cur = &slot[c];
        curMask = slotSums[c].data();
        haveNext = readNext(slot[nx], slotSums[nx]);
        if (source.step) source.step();
    }

    // The views get their finish: sharpened, light and dark halves stretched (both curves
    // in one pass over the bytes).
    const std::array<std::uint8_t, 256> light = tonestretchtable(15, 1), dark = tonestretchtable(30, 2);
    std::array<std::uint8_t, 256> both{};
    for (std::size_t v = 0; v < 256; ++v) both[v] = dark[light[v]];
    for (Image* view : {&right, &left}) {
        if (view == &left && !g.set.stereo) continue;
        sharpen(*view, *view, 2, 50);
        mapbytes(*view, both);
    }
    return out;
}

}  // namespace veltran
