// The final stages of a stack: the depth colour table, the weighted-average mix, the coloured
// depth map with the background blend of unreliable pixels, the display overlay and
// auto-enhance.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "engine/parallel.h"
#include "engine/pixgraph.h"
#include "engine/stacking.h"

namespace veltran {

DepthColourTable machfarbcode()
{
    DepthColourTable t{};
    for (int i = 0; i <= 127; ++i) t[std::size_t(i)] = {0, std::uint8_t(255 - i), std::uint8_t(255 - 2 * i)};
    for (int i = 128; i <= 255; ++i) t[std::size_t(i)] = {std::uint8_t(i - 127), std::uint8_t(255 - i), 0};
    t[256] = {127, 127, 127};
    return t;
}

namespace {
void requireSameSize(const Image& a, const Image& b, const char* what)
{
    if (a.isGrey() || b.isGrey() || a.width() != b.width() || a.height() != b.height())
        throw std::invalid_argument(std::string(what) + ": working pictures of different size");
}
}  // namespace

void mixdepth(Workspace& ws, int weighted)
{
    Image& di = ws.bmp_depthindex;
    const Image& codes = ws.bmp_weighted_depth;
    if (di.isGrey() || !codes.isGrey() || codes.width() != di.width() || codes.height() != di.height())
        throw std::invalid_argument("mixdepth: working pictures of different size");
    const int w = di.width(), h = di.height();
    // The top-three depth codes are softened in place (rows above and pixels to the left are
    // read already softened), but in a copy: the stored stack must stay as the loading pass
    // left it, or every re-run with new final-stage settings would soften it once more.
    Image soft = codes;
    sharpen(soft, soft, 1, -67);
    const unsigned a = unsigned(std::min(255, weighted * 256 / 100));
    for (int y = 15; y < h - 15; ++y) {
        std::uint8_t* r = di.row(y);
        const std::uint8_t* s = soft.row(y);
        for (int x = 15; x < w - 15; ++x) r[3 * x + 2] = std::uint8_t((r[3 * x + 2] * (255 - a) + a * s[x]) >> 8);
    }
}

void makedepthmap(Workspace& ws, int noise, int weighted, bool colours, int threads)
{
    Image& res = ws.bmp_result;
    Image& di = ws.bmp_depthindex;
    requireSameSize(res, di, "makedepthmap");
    requireSameSize(res, ws.bmp_background, "makedepthmap");
    if (weighted > 0) mixdepth(ws, weighted);

    const int w = res.width(), h = res.height();
    // Without colours the map is neither made nor kept; the result and the depth index change
    // as they would with it.
    Image& map = ws.bmp_depthmap;
    if (colours)
        map.reshape(w, h);
    else
        map = Image();
    // A pixel is reliable when its score exceeds thr (or it comes from the last frame); the
    // others are grey in the map. The squares are exact; for scores and thresholds up to 255
    // they equal the square table. The blend weight of an unreliable pixel depends on its
    // score alone, so it is looked up.
    const std::int64_t thr = 3 * std::int64_t(noise);
    const std::int64_t thr2 = thr * thr;
    unsigned weight[256];
    for (std::int64_t s = 0; s < 256; ++s) weight[s] = unsigned(s * s * 256 / (thr2 + s * s + 1));
    const DepthColourTable& table = ws.depth_colours;
    // The border of 15 rows and pixels is grey; every inner pixel is written below.
    const std::size_t edge = std::size_t(std::min(w, 15)) * 3;
    // Every pixel on its own: bands of rows are independent.
    forbands(0, h, BandSettings{threads}, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            if (y < 15 || y >= h - 15 || w <= 30) {
                if (colours) std::memset(map.row(y), 127, map.rowBytes());
                continue;
            }
            std::uint8_t* m = colours ? map.row(y) : nullptr;
            if (colours) {
                std::memset(m, 127, edge);
                std::memset(m + map.rowBytes() - edge, 127, edge);
            }
            std::uint8_t* r = res.row(y);
            std::uint8_t* d = di.row(y);
            const std::uint8_t* bg = ws.bmp_background.row(y);
            for (int x = 15; x < w - 15; ++x) {
                const int i = 3 * x;
                const int s = d[i];
                const int c = d[i + 2];
                if (s > thr || c == 255) {
                    if (!m) continue;
                    const Image::Bgr col = table[std::size_t(c)];
                    m[i] = col.b;
                    m[i + 1] = col.g;
                    m[i + 2] = col.r;
                } else {
                    const unsigned hh = weight[s];
                    for (int k = 0; k < 3; ++k) r[i + k] = std::uint8_t((hh * r[i + k] + (255 - hh) * bg[i + k]) >> 8);
                    d[i + 2] = 127;
                    if (m) m[i] = m[i + 1] = m[i + 2] = 127;
                }
            }
        }
    });

    if (weighted > 0) {
        requireSameSize(res, ws.bmp_weighted, "makedepthmap");
        const unsigned keep = unsigned(100 - weighted), take = unsigned(weighted);
        const std::size_t n = res.rowBytes();
        forbands(0, h, BandSettings{threads}, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                std::uint8_t* r = res.row(y);
                const std::uint8_t* wt = ws.bmp_weighted.row(y);
                for (std::size_t i = 0; i < n; ++i) r[i] = std::uint8_t((r[i] * keep + wt[i] * take + 50) / 100);
            }
        });
    }
}

void makeoverlay(Image& overlay, const Image& depthmap)
{
    requireSameSize(overlay, depthmap, "makeoverlay");
    const int w = overlay.width(), h = overlay.height();
    // Each pixel becomes the mean of its own grey and its depth colour; it reads nothing
    // else, so the picture can change in place.
    for (int y = 1; y < h - 1; ++y) {
        std::uint8_t* p = overlay.row(y);
        const std::uint8_t* d = depthmap.row(y);
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = p + 3 * x;
            const unsigned g = (11u * q[0] + 59u * q[1] + 30u * q[2] + 50) / 100;
            q[0] = std::uint8_t((d[3 * x] + g) >> 1);
            q[1] = std::uint8_t((d[3 * x + 1] + g) >> 1);
            q[2] = std::uint8_t((d[3 * x + 2] + g) >> 1);
        }
    }
    tonestretch(overlay, overlay, 20, 1);
    tonestretch(overlay, overlay, 30, 2);
    sharpen(overlay, overlay, 2, 50);
    setsat(overlay, 120);
}

void autoenhance(Image& result)
{
    tonestretch(result, result, 15, 1);
    tonestretch(result, result, 15, 2);
    sharpen(result, result, 2, 25);
    setsat(result, 102);
}

}  // namespace veltran
