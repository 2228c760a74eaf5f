// Stroke steps of the retouching tools. The weights follow the distance d = round(√(o² + t²))
// of a pixel from the brush centre; they are worked out once per step for every distance, in
// 80-bit arithmetic as their formulas are written. Blends round to nearest with ties to even,
// computed exactly in integers.
#include "editing/retouch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/pixgraph.h"

namespace veltran {

namespace {

// round(n / w), halves to even, for n ≥ 0, w > 0.
inline int roundiv(int n, int w)
{
    // Halves go to the even quotient: roundiv(5, 2) gives 2 and roundiv(7, 2) gives 4.
    const int q = n / w, r = n % w;
    if (2 * r > w) return q + 1;
    if (2 * r == w) return q + (q & 1);
    return q;
}

// The square root of a whole number is whole or irrational, so lround never meets a half here.
inline int distance(int o, int t) { return int(std::lround(std::sqrt(double(o * o + t * t)))); }

// A weight for every distance up to the square's corner.
template <class Weight>
std::vector<int> weights(int b, const Weight& weight)
{
    // The largest distance in the brush square is at its corner. For b = 4 that is round(√32) = 6,
    // so the table has 7 entries.
    std::vector<int> w(std::size_t(distance(b, b) + 1));
    for (std::size_t d = 0; d < w.size(); ++d) w[d] = weight(static_cast<long double>(d));
    return w;
}

// With the default rounding mode, nearbyint rounds to nearest with ties to even.
int rounded(long double v) { return int(std::nearbyint(v)); }

int channelsum(const std::uint8_t* p, Image::Bgr c)
{
    return std::abs(p[0] - c.b) + std::abs(p[1] - c.g) + std::abs(p[2] - c.r);
}

// Visits the brush's pixels: rows y − b … y + b and columns x − b … x + lastColumn inside the
// picture; f(o, t, pixel pointer).
template <class F>
StepArea eachpixel(Image& picture, int x, int y, int b, int lastColumn, const F& f)
{
    StepArea area{std::max(0, x - b), std::max(0, y - b), std::min(picture.width(), x + lastColumn + 1),
                  std::min(picture.height(), y + b + 1)};
    if (area.empty()) return {};
    for (int yy = area.y0; yy < area.y1; ++yy) {
        std::uint8_t* row = picture.row(yy);
        // The first argument is the row offset and the second the column offset, the order the
        // steps call o and t.
        for (int xx = area.x0; xx < area.x1; ++xx) f(yy - y, xx - x, row + 3 * xx);
    }
    return area;
}

}  // namespace

StepArea paintstep(Image& picture, int x, int y, int b, Image::Bgr colour)
{
    if (b < 1 || picture.isGrey()) return {};
    // For b = 5, a = 3 < 4, so the whole square is painted; for b = 6, a = 4 and only d ≤ 4
    // counts.
    const int a = 3 * b / 4;
    const long double lb = b;
    // The weight is 3 at the centre and 35 at d = b. A pixel becomes ((wd − 1)·p + c) / wd, so
    // with p = 0 and c = 255 the centre gets roundiv(255, 3) = 85.
    const std::vector<int> w = weights(b, [lb](long double d) { return rounded((d / lb) * (d / lb) * 32 + 3); });
    const int c[3] = {colour.b, colour.g, colour.r};
    return eachpixel(picture, x, y, b, b - 1, [&](int o, int t, std::uint8_t* p) {
        const int d = distance(o, t);
        if (!(a < 4 || d <= a)) return;
        const int wd = w[std::size_t(d)];
        for (int k = 0; k < 3; ++k) p[k] = std::uint8_t(roundiv((wd - 1) * p[k] + c[k], wd));
        // (3p + c + 2) / 4 rounds a quarter step, with halves going up.
        if (channelsum(p, colour) < 24)
            for (int k = 0; k < 3; ++k) p[k] = std::uint8_t((3 * p[k] + c[k] + 2) / 4);
    });
}

StepArea blurstep(Image& picture, int x, int y, int b, RetouchRandom& random)
{
    const int W = picture.width(), H = picture.height();
    // Requiring the centre more than b pixels from every edge also keeps the sample positions c
    // and r inside the picture.
    if (picture.isGrey() || !(b < y && y < H - b && b < x && x < W - b)) return {};
    const int a = 3 * b / 4;
    // For b = 16, a = 12 and n = (4 + 3)² = 49 samples. For b = 1, a = 0, below(0) gives 0, and
    // all 16 samples fall on (x, y).
    const int n = (4 + a / 4) * (4 + a / 4);
    const int h = a / 2;
    // Reads are kept inside the picture: with b = 1 the samples' neighbours two pixels away
    // would reach one pixel past the border.
    const auto P = [&](int cx, int cy, int k) {
        return int(picture.row(std::clamp(cy, 0, H - 1))[3 * std::clamp(cx, 0, W - 1) + k]);
    };
    StepArea area{W, H, 0, 0};
    for (int i = 0; i < n; ++i) {
        const int r1 = random.below(a), r2 = random.below(a), r3 = random.below(a), r4 = random.below(a);
        // Offsets run from −h to a − 1 − h. Writes happen in place, so later samples read pixels
        // already blurred by this step.
        const int c = x + r2 - h, r = y + r1 - h, ry = r3 - h, rx = r4 - h;
        if (c < 0 || c >= W || r < 0 || r >= H) continue;
        for (int k = 0; k < 3; ++k) {
            // The centre counts 4 and eight further pixels count 1 each, 12 in all: the diagonals
            // two away, and two columns either side of the randomly shifted points (c + rx, r ∓
            // ry). Adding 6 rounds the division by 12.
            const int v = (4 * P(c, r, k) + P(c - 2, r - 2, k) + P(c + 2, r - 2, k) + P(c - 2, r + 2, k) +
                           P(c + 2, r + 2, k) + P(c + rx - 2, r - ry, k) + P(c + rx + 2, r - ry, k) +
                           P(c + rx - 2, r + ry, k) + P(c + rx + 2, r + ry, k) + 6) /
                          12;
            picture.row(r)[3 * c + k] = std::uint8_t(v);
        }
        // The area starts as {W, H, 0, 0}, which is empty, and grows to take in each written
        // pixel.
        area = {std::min(area.x0, c), std::min(area.y0, r), std::max(area.x1, c + 1), std::max(area.y1, r + 1)};
    }
    return area.empty() ? StepArea{} : area;
}

void sharpencopy(const Image& picture, Image& sharpened)
{
    sharpened = picture;
    sharpen(sharpened, sharpened, 2, 90);
}

StepArea sharpenstep(Image& picture, const Image& sharpened, int x, int y, int b)
{
    // The sharpened copy is read at the same coordinates, so a copy of another size or format is
    // refused.
    if (b < 1 || picture.isGrey() || sharpened.width() != picture.width() || sharpened.height() != picture.height() ||
        sharpened.isGrey())
        return {};
    const int a = 3 * b / 4;
    const long double lb = b;
    // The weight runs from 16 at the centre to 36 at the rim, so the centre moves 1/16 of the way
    // toward the sharpened copy per step.
    const std::vector<int> w = weights(b, [lb](long double d) { return rounded((d / lb) * (d / lb) * 20 + 16); });
    return eachpixel(picture, x, y, b, b - 1, [&](int o, int t, std::uint8_t* p) {
        const int d = distance(o, t);
        if (!(a < 4 || d < b)) return;
        const int wd = w[std::size_t(d)];
        // Both o and t stay inside the picture because eachpixel has already clipped them, and the
        // copy has the same size.
        const std::uint8_t* s = sharpened.row(y + o) + 3 * (x + t);
        for (int k = 0; k < 3; ++k) p[k] = std::uint8_t(roundiv(s[k] + (wd - 1) * p[k], wd));
    });
}

CleanColours calculatecolours(Image::Bgr match, Image::Bgr replace, int tolBrightness, int tolColour)
{
    CleanColours c;
    c.match = match;
    c.replace = replace;
    // The match colour (100, 150, 200) in blue, green, red order gives (3000 + 8850 + 2200) / 100
    // = 140.
    c.match_brightness = (30 * match.b + 59 * match.g + 11 * match.r) / 100;
    c.tol_brightness = tolBrightness;
    c.tol_colour = tolColour;
    return c;
}

StepArea cleanstep(Image& picture, const Image& reference, int x, int y, int b, const CleanColours& colours)
{
    if (b < 1 || picture.isGrey() || reference.width() != picture.width() || reference.height() != picture.height() ||
        reference.isGrey())
        return {};
    const int a = 3 * b / 4;
    const long double lb = b;
    // Kept within 0 … 255: in the corners of a small brush's square (d / b)² exceeds 1.
    const std::vector<int> alpha = weights(b, [lb](long double d) {
        return d <= 3 ? 255 : std::clamp(255 - rounded((d / lb) * (d / lb) * 255), 0, 255);
    });
    const int n[3] = {colours.replace.b, colours.replace.g, colours.replace.r};
    // This step covers columns x − b … x + b, one more than paint and sharpen.
    return eachpixel(picture, x, y, b, b, [&](int o, int t, std::uint8_t* p) {
        const int d = distance(o, t);
        if (!(a < 4 || d <= a)) return;
        const std::uint8_t* r = reference.row(y + o) + 3 * (x + t);
        // Both tests read the reference, so repeated passes in one stroke judge the colours the
        // stroke started from, not pixels already replaced.
        if (channelsum(r, colours.match) > colours.tol_colour) return;
        if (std::abs((30 * r[0] + 59 * r[1] + 11 * r[2]) / 100 - colours.match_brightness) > colours.tol_brightness) return;
        const int al = alpha[std::size_t(d)];
        for (int k = 0; k < 3; ++k) p[k] = std::uint8_t((p[k] * (255 - al) + n[k] * al) / 256);
    });
}

StepArea clonewithin(Image& picture, const Image& snapshot, int x, int y, int b, int dx, int dy)
{
    const int W = picture.width(), H = picture.height();
    if (b < 1 || picture.isGrey() || snapshot.width() != W || snapshot.height() != H || snapshot.isGrey()) return {};
    const int a = 3 * b / 4;
    const long double lb = b;
    // The weight is 4 at the centre and 17 at d = b, so blending is strongest at the centre.
    const std::vector<int> w = weights(b, [lb](long double d) { return rounded(13 * d / lb + 4); });
    StepArea area{W, H, 0, 0};
    // Source pixels lie at (x + t, y + o) for rows −b … b and columns −b … b − 1, and targets are
    // shifted by −dx, −dy. A pair is skipped when either pixel is outside the picture.
    for (int o = -b; o <= b; ++o) {
        const int ys = y + o, yt = ys - dy;
        if (ys < 0 || ys >= H || yt < 0 || yt >= H) continue;
        for (int t = -b; t < b; ++t) {
            const int xs = x + t, xt = xs - dx;
            if (xs < 0 || xs >= W || xt < 0 || xt >= W) continue;
            const int d = distance(o, t);
            // There is no whole-square case here: b = 1 gives a = 0 and clones nothing, while b =
            // 4 gives a = 3 and clones d ≤ 2.
            if (!(d < a)) continue;
            const int wd = w[std::size_t(d)];
            // Reading from the snapshot keeps pixels already cloned in this stroke from being
            // cloned again.
            const std::uint8_t* S = snapshot.row(ys) + 3 * xs;
            std::uint8_t* T = picture.row(yt) + 3 * xt;
            for (int k = 0; k < 3; ++k) T[k] = std::uint8_t(roundiv((wd - 1) * T[k] + S[k], wd));
            // A target within a summed difference of 24 of the source moves halfway toward it,
            // truncated.
            if (std::abs(T[0] - S[0]) + std::abs(T[1] - S[1]) + std::abs(T[2] - S[2]) < 24)
                for (int k = 0; k < 3; ++k) T[k] = std::uint8_t((T[k] + S[k]) / 2);
            area = {std::min(area.x0, xt), std::min(area.y0, yt), std::max(area.x1, xt + 1), std::max(area.y1, yt + 1)};
        }
    }
    return area.empty() ? StepArea{} : area;
}

CloneAreas clonetoresult(const Image& source, Image& result, Image& depthmap, int x, int y, int b, const CloneToResult& c)
{
    CloneAreas areas;
    if (b < 1 || source.isGrey() || result.isGrey() || source.empty() || result.empty()) return areas;
    const int a = 3 * b / 4;
    const long double lb = b;
    const std::vector<int> w = weights(b, [lb](long double d) { return rounded(13 * d / lb + 4); });
    // The depth map follows only after stacking, and only when it exists in colour.
    const bool depth = c.stacked && !depthmap.empty() && !depthmap.isGrey();
    const int C[3] = {c.depth_colour.b, c.depth_colour.g, c.depth_colour.r};
    StepArea r{result.width(), result.height(), 0, 0}, m{depthmap.width(), depthmap.height(), 0, 0};
    for (int o = -b; o <= b; ++o) {
        // Unlike clonewithin, the target here is the source position plus the offset.
        const int ys = y + o, yt = ys + c.dy;
        if (ys < 0 || ys >= source.height() || yt < 0 || yt >= result.height()) continue;
        for (int t = -b; t < b; ++t) {
            const int xs = x + t, xt = xs + c.dx;
            if (xs < 0 || xs >= source.width() || xt < 0 || xt >= result.width()) continue;
            const int d = distance(o, t);
            if (!(d < a)) continue;
            const int wd = w[std::size_t(d)];
            const std::uint8_t* S = source.row(ys) + 3 * xs;
            std::uint8_t* T = result.row(yt) + 3 * xt;
            for (int k = 0; k < 3; ++k) T[k] = std::uint8_t(roundiv((wd - 1) * T[k] + S[k], wd));
            // The depth map is written at the source position (the offset belongs to the
            // result), and only where the depth map has that pixel.
            std::uint8_t* M = depth && xs < depthmap.width() && ys < depthmap.height() ? depthmap.row(ys) + 3 * xs : nullptr;
            if (M)
                for (int k = 0; k < 3; ++k) M[k] = std::uint8_t(roundiv((wd - 1) * M[k] + C[k] + 1, wd));
            // A close target takes the source colour exactly, and its depth pixel moves halfway
            // toward the depth colour.
            if (std::abs(T[0] - S[0]) + std::abs(T[1] - S[1]) + std::abs(T[2] - S[2]) < 24) {
                for (int k = 0; k < 3; ++k) T[k] = S[k];
                if (M)
                    for (int k = 0; k < 3; ++k) M[k] = std::uint8_t((M[k] + C[k] + 1) / 2);
            }
            r = {std::min(r.x0, xt), std::min(r.y0, yt), std::max(r.x1, xt + 1), std::max(r.y1, yt + 1)};
            // The depth area collects source positions, which differ from the result area when dx
            // or dy is nonzero.
            if (M) m = {std::min(m.x0, xs), std::min(m.y0, ys), std::max(m.x1, xs + 1), std::max(m.y1, ys + 1)};
        }
    }
    if (!r.empty()) areas.result = r;
    if (!m.empty()) areas.depth = m;
    return areas;
}

int clonedepthcode(int shownMarkedNumber, int markedCount)
{
    // Showing entry 3 of 5 marked gives 3 · 255 / 5 = 153. No marks gives 0, and a number above
    // the count is clamped to 255.
    return markedCount > 0 ? std::clamp(shownMarkedNumber * 255 / markedCount, 0, 255) : 0;
}

bool veltranname(const std::string& name, const std::string& filePrefix)
{
    // rfind(p, 0) == 0 is a prefix test. An empty prefix is excluded, so an empty filePrefix
    // matches no name.
    const auto starts = [&name](const std::string& p) { return !p.empty() && name.rfind(p, 0) == 0; };
    return starts("vn") || starts(filePrefix) || starts("enh") || starts("slice") || starts("clip");
}

}  // namespace veltran
