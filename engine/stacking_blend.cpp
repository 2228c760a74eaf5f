// Depth codes, the preference factor of a frame's contrast, and the blending of the three
// contrast scales into the result with the filter weights.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/errors.h"
#include "engine/parallel.h"
#include "engine/stacking.h"
#include "engine/stacking_rows.h"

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
        throw UserError("'" + text + "' is not a valid floating point value");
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

namespace detail {

void blendpixels(const BlendRow& row, int x0, int x1)
{
    const ScaleWeights fixed{row.cf, row.cm, row.cc};
    const std::uint8_t *f = row.stack[0], *mi = row.stack[1], *co = row.stack[2];
    const std::uint8_t *sf = row.score[0], *sm = row.score[1], *sc = row.score[2];
    const std::uint8_t *df = row.depth[0], *dm = row.depth[1], *dc = row.depth[2];
    std::uint8_t* r = row.result;
    std::uint8_t* di = row.depthindex;
    for (int x = x0; x < x1; ++x) {
        const int i = 3 * x;
        const ScaleWeights k = row.smart ? smartweights(sf[x], sm[x], sc[x]) : fixed;
        const unsigned cf = unsigned(k.cf), cm = unsigned(k.cm), cc = unsigned(k.cc);
        for (int c = 0; c < 3; ++c) r[i + c] = std::uint8_t((f[i + c] * cf + mi[i + c] * cm + co[i + c] * cc) >> 8);
        di[i] = std::uint8_t((cf * sf[x] + cm * sm[x] + cc * sc[x]) >> 8);
        di[i + 1] = mi[i + 1];
        di[i + 2] = std::uint8_t((cf * df[x] + cm * dm[x] + cc * dc[x]) >> 8);
    }
}

}  // namespace detail

void blendscales(Workspace& ws, bool smart, int filter, int threads)
{
    // Every byte of the result and the depth index is written below (the index's green byte
    // is the medium stack's), so they only take the stacks' size.
    const int w = ws.bmp_stack_mid.width(), h = ws.bmp_stack_mid.height();
    ws.bmp_result.reshape(w, h);
    ws.bmp_depthindex.reshape(w, h);
    const ScaleWeights fixed = fixedweights(filter);
    const bool vector = detail::blendvectorsupported();
    // Every pixel on its own: bands of rows are independent.
    forbands(0, h, BandSettings{threads}, [&](int y0, int y1) {
        detail::BlendRow row{};
        row.smart = smart;
        row.cf = fixed.cf;
        row.cm = fixed.cm;
        row.cc = fixed.cc;
        for (int y = y0; y < y1; ++y) {
            detail::pointStackRows(row, ws, y);
            row.result = ws.bmp_result.row(y);
            row.depthindex = ws.bmp_depthindex.row(y);
            const int done = vector ? detail::blendvector(row, 0, w) : 0;
            detail::blendpixels(row, done, w);
        }
    });
}

}  // namespace veltran
