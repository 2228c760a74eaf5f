// The enhancement chain and its point operations, each through a 256-entry table built once
// per call; rotation by exact pixel moves for quarter and half turns, bilinear otherwise.
#include "editing/enhance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/errors.h"
#include "engine/fieldtext.h"
#include "engine/pixgraph.h"
#include "engine/stacking.h"

namespace veltran {

namespace {

using Table = std::array<std::uint8_t, 256>;

std::uint8_t clampbyte(int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Maps every byte in each row's rowBytes, so all three channels get the same curve.
void applyTable(Image& image, const Table& t)
{
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* row = image.row(y);
        for (std::size_t i = 0; i < image.rowBytes(); ++i) row[i] = t[row[i]];
    }
}

// Assumes 3 bytes per pixel; channel is the byte offset 0 … 2 within each pixel.
void applyChannel(Image& image, int channel, const Table& t)
{
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* row = image.row(y);
        for (int x = 0; x < image.width(); ++x) row[3 * x + channel] = t[row[3 * x + channel]];
    }
}

int integerOf(const std::string& text) { return fieldvalue(text); }

}  // namespace

// Worked example for 640 × 480: Percent 50 gives 320 × 240 and zoom 25 + 25 = 50. Width 800 gives
// height 800 / 640 × 480 = 600 and zoom 62.5 + 62.5 = 125.
ResizeOutcome resizesize(int width, int height, const ResizeTarget& target)
{
    const long double v = integerOf(target.size);
    const long double W = width, H = height;
    ResizeOutcome out;
    switch (target.mode) {
    case ResizeTarget::Mode::Percent:
        out.width = int(std::nearbyint(v * W / 100));
        out.height = int(std::nearbyint(v * H / 100));
        break;
    case ResizeTarget::Mode::Width:
        out.width = int(v);
        // A zero source width would divide by zero, so the other side is set to 0 instead.
        out.height = W > 0 ? int(std::nearbyint(v / W * H)) : 0;
        break;
    case ResizeTarget::Mode::Height:
        out.height = int(v);
        out.width = H > 0 ? int(std::nearbyint(v / H * W)) : 0;
        break;
    }
    // For an empty source, zoom stays at its default of 100.
    if (width > 0 && height > 0) out.zoom = double(out.width / W * 50 + out.height / H * 50);
    return out;
}

std::string setgamma(Image& image, const std::string& text, bool decimalComma)
{
    std::string t = text;
    const char from = decimalComma ? '.' : ',', to = decimalComma ? ',' : '.';
    // Only the first wrong separator is swapped; with decimalComma, "1.1" becomes "1,1". This
    // corrected text is returned even when the value is out of range.
    if (const auto at = t.find(from); at != std::string::npos) t[at] = to;
    const long double g = floatvalue(t, decimalComma);
    // Values outside 0.1 … 10, and text giving NaN, fail this test and leave the picture
    // untouched.
    if (!(0.1L < g && g < 10)) return t;
    Table table;
    table[0] = 0;
    table[255] = 255;
    // table[i] = 255 · (i/255)^(1/g). The ends are pinned so log(0) is never taken. With g = 1.1,
    // i = 128 gives 255 · 0.5344 ≈ 136, which brightens the midtones.
    for (int i = 1; i < 255; ++i) table[std::size_t(i)] = clampbyte(int(std::nearbyint(std::exp(std::log(i / 255.0L) / g) * 255)));
    applyTable(image, table);
    return t;
}

void setbrightness(const Image& source, Image& target, int mode, int b)
{
    // With b = 0 the target is not written at all, even when it is a different object from source.
    if (b == 0) return;
    Table table;
    for (int i = 0; i < 256; ++i) {
        // Any mode other than 1 takes the shadow path.
        if (mode == 1) {
            table[std::size_t(i)] = clampbyte(i + b);
        } else if (i >= 159) {
            table[std::size_t(i)] = std::uint8_t(i);
        } else {
            // The shift fades linearly from b at black to 0 at 158. With b = −5, i = 0 gives −5,
            // which becomes 0, and i = 79 gives 76.5, which rounds to 76 under the default
            // round-to-even mode.
            const long double x = static_cast<long double>(158 - i) * b / 158 + i;
            table[std::size_t(i)] = x > 254 ? 255 : x < 1 ? 0 : std::uint8_t(std::nearbyint(x));
        }
    }
    // The copy is skipped when both arguments are the same image, as in the chain's calls.
    if (&source != &target) target = source;
    applyTable(target, table);
}

void offsetcolor(Image& image, int channel, int amount)
{
    if (amount == 0) return;
    Table table;
    for (int i = 0; i < 256; ++i) table[std::size_t(i)] = clampbyte(i + amount);
    applyChannel(image, channel, table);
}

void satsetcolor(Image& image, int channel, int percent)
{
    // The uint16 cast makes p non-negative, so p · i stays well inside unsigned range.
    const unsigned p = static_cast<std::uint16_t>(percent);
    if (p == 100) return;
    Table table;
    // With p = 103, byte 200 becomes 206 and byte 250 becomes 257, which clamps to 255.
    for (unsigned i = 0; i < 256; ++i) table[i] = std::uint8_t(std::min(255u, p * i / 100));
    applyChannel(image, channel, table);
}

// The output is H wide and W tall. Clockwise, pixel (x, y) goes to (H − 1 − y, x), so the top row
// becomes the right column. Only 3-byte pixels are moved.
void quarterturn(Image& image, bool clockwise)
{
    const int W = image.width(), H = image.height();
    Image out(H, W);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* row = image.row(y);
        for (int x = 0; x < W; ++x) {
            const int nx = clockwise ? H - 1 - y : y;
            const int ny = clockwise ? x : W - 1 - x;
            std::memcpy(out.row(ny) + 3 * nx, row + 3 * x, 3);
        }
    }
    image = std::move(out);
}

void halfturn(Image& image)
{
    const int W = image.width(), H = image.height();
    Image out(W, H);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* row = image.row(y);
        std::uint8_t* dst = out.row(H - 1 - y);
        // Pixel (x, y) goes to (W − 1 − x, H − 1 − y), a turn through 180°.
        for (int x = 0; x < W; ++x) std::memcpy(dst + 3 * (W - 1 - x), row + 3 * x, 3);
    }
    image = std::move(out);
}

void flipbmp(Image& image, bool rows)
{
    // Row y reads row H − 1 − y, which may already be overwritten in place, so all reads come from
    // this copy.
    const Image copy = image;
    const int W = image.width(), H = image.height();
    for (int y = 0; y < H; ++y) {
        std::uint8_t* dst = image.row(y);
        // rows = true swaps rows top to bottom; false mirrors each row left to right.
        if (rows) {
            std::memcpy(dst, copy.row(H - 1 - y), image.rowBytes());
        } else {
            const std::uint8_t* src = copy.row(y);
            for (int x = 0; x < W; ++x) std::memcpy(dst + 3 * x, src + 3 * (W - 1 - x), 3);
        }
    }
}

void negative(Image& image)
{
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* row = image.row(y);
        for (std::size_t i = 0; i < image.rowBytes(); ++i) row[i] = std::uint8_t(255 - row[i]);
    }
}

EnhanceOutcome enhancechain(const Image& source, const EnhanceSettings& s, bool decimalComma, double imageZoom)
{
    // Grey pictures are refused because every step below indexes 3 bytes per pixel.
    if (source.isGrey()) throw UserError("Only colour pictures can be enhanced.");
    EnhanceOutcome out;
    Image& img = out.picture;
    img = source;
    // The gamma text is echoed unchanged unless the gamma step runs and corrects it.
    out.gamma_text = s.gamma_value;
    if (s.median) despeckle(img, img, std::uint8_t(integerOf(s.median_cut)));
    if (s.sharp) sharpen(img, img, std::uint8_t(std::clamp(integerOf(s.radius), 1, 10)), integerOf(s.sharp_percent));
    if (s.gamma) out.gamma_text = setgamma(img, s.gamma_value, decimalComma);
    if (s.bright) setbrightness(img, img, 1, integerOf(s.bright_value));
    if (s.shadow) setbrightness(img, img, 2, integerOf(s.shadow_value));
    if (s.light_contrast) tonestretch(img, img, integerOf(s.light_value), 1);
    if (s.dark_contrast) tonestretch(img, img, integerOf(s.dark_value), 0);
    if (s.saturation) setsat(img, std::uint16_t(integerOf(s.saturation_value)));
    // Offsets and gains: red is byte 2, green 1, blue 0.
    for (int c = 0; c < 3; ++c)
        if (s.offset[std::size_t(c)]) offsetcolor(img, 2 - c, integerOf(s.offset_value[std::size_t(c)]));
    for (int c = 0; c < 3; ++c)
        if (s.gain[std::size_t(c)]) satsetcolor(img, 2 - c, integerOf(s.gain_value[std::size_t(c)]));
    if (s.rotate) {
        long double angle = floatvalue(s.angle, decimalComma);
        while (angle < 0) angle += 360;
        // Angles near 90, 180 and 270 are done by exact moves, and only the small remainder goes
        // to the bilinear turn. For example, 100 gives a counter-clockwise quarter turn and then
        // 10°. Angles such as 150 are fully bilinear.
        if (45.01L < angle && angle < 134.99L) {
            quarterturn(img, false);
            angle -= 90;
        } else if (179.99L < angle && angle < 180.01L) {
            halfturn(img);
            angle -= 180;
        } else if (235.01L < angle && angle < 314.99L) {
            quarterturn(img, true);
            angle -= 270;
        }
        // The turn is about the centre of the already quarter-turned picture, and a remainder
        // within ±0.01° is skipped.
        if (std::fabs(angle) > 0.01L) rotatebmp(img, img.width() / 2, img.height() / 2, double(angle));
    }
    if (s.flip) flipbmp(img, s.flip_rows);
    if (s.negative) negative(img);
    if (s.resize) {
        const ResizeOutcome r = resizesize(img.width(), img.height(), s.resize_target);
        out.result_zoom = r.zoom;
        // The size is recomputed from the mean zoom, not from r.width and r.height. Width 800 on
        // 640 × 480 gives zoom 125 and so 800 × 600. The size is checked before anything is
        // allocated.
        const int w = int(std::nearbyint(img.width() * r.zoom / 100)), h = int(std::nearbyint(img.height() * r.zoom / 100));
        checkNewPictureSize(w, h, "The resized picture");
        Image resized;
        resizebmp(img, resized, w, h);
        img = std::move(resized);
    } else {
        out.result_zoom = imageZoom;
    }
    return out;
}

Histogram histogram(const Image& image)
{
    Histogram h;
    // Samples sit at 1/50 … 49/50 of each side, so none reach the last row or column. Below 50
    // pixels the stride is 0 and every sample is pixel (0, 0).
    const int dy = image.height() / 50, dx = image.width() / 50;
    for (int i = 1; i <= 49; ++i)
        for (int j = 1; j <= 49; ++j) {
            const std::uint8_t* p = image.row(i * dy) + 3 * (j * dx);
            // Byte / 3 + 1 maps 0 … 255 to bins 1 … 86; bins 0 and 87 stay 0 as edges for the
            // smoothing.
            for (int c = 0; c < 3; ++c) ++h.bins[std::size_t(c)][std::size_t(p[c] / 3 + 1)];
        }
    // m starts at 1 to avoid dividing by zero, and one maximum over all three colours keeps them
    // on one scale.
    int m = 1;
    for (int c = 0; c < 3; ++c)
        for (int b = 1; b <= 86; ++b) m = std::max(m, h.bins[std::size_t(c)][std::size_t(b)]);
    for (int c = 0; c < 3; ++c)
        for (int b = 1; b <= 86; ++b) {
            int& v = h.bins[std::size_t(c)][std::size_t(b)];
            v = int(std::nearbyint(v * 128.0L / m));
        }
    // Smoothing runs in place from left to right, so bin b averages an already smoothed b − 1;
    // bins 85 and 86 are not smoothed.
    for (int b = 1; b <= 84; ++b) {
        for (int c = 0; c < 3; ++c) {
            auto& s = h.bins[std::size_t(c)];
            s[std::size_t(b)] = (s[std::size_t(b - 1)] + s[std::size_t(b)] + s[std::size_t(b + 1)]) / 3;
        }
        // Series 0 is blue and series 2 is red, so luminance is 0.11 B + 0.59 G + 0.30 R of the
        // smoothed bins.
        h.bins[3][std::size_t(b)] = (11 * h.bins[0][std::size_t(b)] + 59 * h.bins[1][std::size_t(b)] + 30 * h.bins[2][std::size_t(b)]) / 100;
    }
    return h;
}

namespace {

// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out so that joined
// segments draw each corner once.
void line(Image& img, int x0, int y0, int x1, int y1, Image::Bgr colour)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Integer line stepping on an error term. The loop ends on reaching the end point without
    // plotting it, and off-picture points are skipped.
    int err = dx + dy;
    while (!(x0 == x1 && y0 == y1)) {
        if (x0 >= 0 && y0 >= 0 && x0 < img.width() && y0 < img.height()) img.setPixel(x0, y0, colour);
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

}  // namespace

Image drawhistogram(const Histogram& h)
{
    // 170 wide and 128 tall, filled light grey.
    Image img(170, 128);
    img.fillBytes(240);
    const Image::Bgr pens[4] = {{255, 96, 96}, {96, 255, 96}, {96, 96, 255}, {0, 0, 0}};
    for (int s = 0; s < 4; ++s)
        for (int p = 1; p <= 84; ++p)
            line(img, 2 * p - 2, 127 - h.bins[std::size_t(s)][std::size_t(p)], 2 * p, 127 - h.bins[std::size_t(s)][std::size_t(p + 1)],
                 pens[s]);
    return img;
}

}  // namespace veltran
