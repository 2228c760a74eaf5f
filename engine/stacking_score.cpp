// Merging frames into the running stacks and blending the three contrast scales: depth codes,
// the preference factor, the per-pixel scoring of one frame and the filter weights.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "engine/errors.h"
#include "engine/stacking.h"

namespace veltran {

std::uint8_t depthcode(int k, int n)
{
    // The step is taken first and multiplied afterwards, in extended precision: for some
    // counts above 50 frames this rounds differently from the exact quotient, and depth maps
    // must not change with the way the code is computed.
    const long double step = 255.0L / n;
    return std::uint8_t(std::llrint(static_cast<long double>(k) * step));
}

namespace {
long double decimalvalue(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long double v = std::strtold(begin, &end);
    if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        throw UserError("'" + text + "' is not a valid floating point value.");
    return v;
}
}  // namespace

long double preference(const StackingSettings& s)
{
    if (s.prefer_low) return -0.1L - 0.02L * decimalvalue(s.preference);
    if (s.prefer_high) return -0.1L + 0.02L * decimalvalue(s.preference);
    return -0.1L;
}

double contrastfactor(std::uint8_t code, long double p)
{
    return double(1.0L - static_cast<long double>(int(code) - 127) * p / 255.0L);
}

namespace {

// Moves a stored colour toward the frame's pixel by the weights w (old) and v = 255 − w (new).
inline void blendpixel(std::uint8_t* stack, const std::uint8_t* p, unsigned w, unsigned v)
{
    stack[0] = std::uint8_t((stack[0] * w + p[0] * v) >> 8);
    stack[1] = std::uint8_t((stack[1] * w + p[1] * v) >> 8);
    stack[2] = std::uint8_t((stack[2] * w + p[2] * v) >> 8);
}

// One scale: when the new contrast leads the stored score by at least 2, the stored colour,
// score (blue) and depth code (red) move toward the frame; the multiplier sets how far.
inline void mergescale(std::uint8_t* stack, std::uint8_t* score, const std::uint8_t* p, unsigned contrast,
                       unsigned code, unsigned multiplier)
{
    const unsigned blue = score[0];
    if (blue + 1 >= contrast) return;
    const unsigned w = blue * multiplier / contrast;
    const unsigned v = 255 - w;
    blendpixel(stack, p, w, v);
    score[0] = std::uint8_t((blue * w + contrast * v) >> 8);
    score[2] = std::uint8_t((score[2] * w + code * v) >> 8);
}

// Rows y0..y1−1 of the scoring pass. Every pixel reads and writes only its own place in the
// stacks, so row ranges are independent of each other.
void scorerows(Workspace& ws, const Image& map, unsigned code, const Image& frame, int noise, int d, int y0,
               int y1)
{
    const int w = frame.width();
    const int topLimit = noise + 3;
    for (int y = y0; y < y1; ++y) {
        const int my = y / d;
        const std::uint8_t* mu = map.row(my - 1);
        const std::uint8_t* mc = map.row(my);
        const std::uint8_t* md = map.row(my + 1);
        const std::uint8_t* p = frame.row(y);
        std::uint8_t* stF = ws.bmp_stack_fine.row(y);
        std::uint8_t* stM = ws.bmp_stack_mid.row(y);
        std::uint8_t* stC = ws.bmp_stack_coarse.row(y);
        std::uint8_t* scF = ws.bmp_score_fine.row(y);
        std::uint8_t* scM = ws.bmp_score_mid.row(y);
        std::uint8_t* scC = ws.bmp_score_coarse.row(y);
        std::uint8_t* wt = ws.bmp_weighted.row(y);
        std::uint8_t* wd = ws.bmp_weighted_depth.row(y);
        std::uint8_t* t3 = ws.bmp_top3.row(y);
        for (int x = 5; x < w - 5; ++x) {
            const int i = 3 * x;
            const int m = 3 * (x / d);
            const unsigned C = (4u * mc[m] + mu[m - 3] + mu[m + 3] + md[m - 3] + md[m + 3]) >> 3;
            const unsigned D = mc[m + 1];
            const unsigned E = mc[m + 2];
            mergescale(stF + i, scF + i, p + i, C, code, 85);
            mergescale(stM + i, scM + i, p + i, D, code, 128);
            mergescale(stC + i, scC + i, p + i, E, code, 170);

            // The top three combined scores, lowest in blue, highest in red.
            const int Q = int(2 * C + D) / 3;
            std::uint8_t* T = t3 + i;
            if (Q > topLimit && Q > T[0]) {
                unsigned a, b;
                if (Q > T[2]) {
                    T[0] = T[1];
                    T[1] = T[2];
                    T[2] = std::uint8_t(Q);
                    b = 6, a = 2;
                } else if (Q > T[1]) {
                    T[0] = T[1];
                    T[1] = std::uint8_t(Q);
                    b = 3, a = 5;
                } else {
                    T[0] = std::uint8_t(Q);
                    b = 1, a = 7;
                }
                std::uint8_t* o = wt + i;
                o[0] = std::uint8_t((a * o[0] + b * p[i] + 4) >> 3);
                o[1] = std::uint8_t((a * o[1] + b * p[i + 1] + 4) >> 3);
                o[2] = std::uint8_t((a * o[2] + b * p[i + 2] + 4) >> 3);
                wd[i + 2] = std::uint8_t((a * wd[i + 2] + b * code + 4) >> 3);
            }
        }
    }
}

void requireFrameShape(const Image& img, const Image& frame, const char* what)
{
    if (img.isGrey() || img.width() != frame.width() || img.height() != frame.height())
        throw std::invalid_argument(std::string("scoreframe: ") + what + " does not have the frame's size");
}

}  // namespace

void scoreframe(Workspace& ws, const Image& map, std::uint8_t code, const Image& frame, int noise)
{
    if (frame.isGrey() || map.isGrey() || map.width() == 0)
        throw std::invalid_argument("scoreframe: needs a 24-bit frame and map");
    for (const Image* img : {&ws.bmp_stack_fine, &ws.bmp_stack_mid, &ws.bmp_stack_coarse, &ws.bmp_score_fine,
                             &ws.bmp_score_mid, &ws.bmp_score_coarse, &ws.bmp_weighted, &ws.bmp_weighted_depth,
                             &ws.bmp_top3})
        requireFrameShape(*img, frame, "a running stack");
    const int d = (frame.width() + 3) / map.width();
    if (d < 1 || d > 2 || (frame.width() - 6) / d + 1 >= map.width() || (frame.height() - 6) / d + 1 >= map.height())
        throw std::invalid_argument("scoreframe: the map is neither of full nor of half size");
    // A border of 5 pixels is never scored.
    if (frame.width() < 11 || frame.height() < 11) return;
    scorerows(ws, map, code, frame, noise, d, 5, frame.height() - 5);
}

ScaleWeights smartweights(int o, int t, int m)
{
    // Where the fine and medium scales see contrast they share the pixel by their scores; in
    // flat areas the coarse scale takes part.
    if (o + t >= 16) {
        const int cf = std::min(255, o * 256 / (o + t));
        return {cf, 255 - cf, 0};
    }
    const int u = 2 * o + t + m + 1;
    const int cm = t * 256 / u;
    const int cc = m * 256 / u;
    return {255 - cm - cc, cm, cc};
}

ScaleWeights fixedweights(int f)
{
    f = std::clamp(f, 1, 13);
    if (f <= 5) return {275 - 55 * f, 55 * f - 20, 0};
    if (f <= 9) return {180 - 20 * f, 275 - 20 * f, 40 * f - 200};
    return {0, 0, 255};
}

void blendscales(Workspace& ws, bool smart, int filter)
{
    ws.bmp_result = ws.bmp_stack_mid;
    ws.bmp_depthindex = ws.bmp_stack_mid;
    const int w = ws.bmp_result.width(), h = ws.bmp_result.height();
    const ScaleWeights fixed = fixedweights(filter);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* f = ws.bmp_stack_fine.row(y);
        const std::uint8_t* mi = ws.bmp_stack_mid.row(y);
        const std::uint8_t* co = ws.bmp_stack_coarse.row(y);
        const std::uint8_t* sf = ws.bmp_score_fine.row(y);
        const std::uint8_t* sm = ws.bmp_score_mid.row(y);
        const std::uint8_t* sc = ws.bmp_score_coarse.row(y);
        std::uint8_t* r = ws.bmp_result.row(y);
        std::uint8_t* di = ws.bmp_depthindex.row(y);
        for (int x = 0; x < w; ++x) {
            const int i = 3 * x;
            const ScaleWeights k = smart ? smartweights(sf[i], sm[i], sc[i]) : fixed;
            const unsigned cf = unsigned(k.cf), cm = unsigned(k.cm), cc = unsigned(k.cc);
            for (int c = 0; c < 3; ++c) r[i + c] = std::uint8_t((f[i + c] * cf + mi[i + c] * cm + co[i + c] * cc) >> 8);
            di[i] = std::uint8_t((cf * sf[i] + cm * sm[i] + cc * sc[i]) >> 8);
            di[i + 2] = std::uint8_t((cf * sf[i + 2] + cm * sm[i + 2] + cc * sc[i + 2]) >> 8);
        }
    }
}

}  // namespace veltran
