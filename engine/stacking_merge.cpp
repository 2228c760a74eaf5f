// Merging one frame into the running stacks (`scoreframe`): at each of the three contrast
// scales a sharper frame moves the stored colour, score and depth code toward its own, and
// every pixel keeps a colour blended from the frames of its three best combined scores.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/parallel.h"
#include "engine/row_clones.h"
#include "engine/stacking.h"
#include "engine/stacking_rows.h"

namespace veltran {

namespace detail {

namespace {

// w = score · multiplier div contrast wherever score + 1 < contrast, looked up rather than
// divided.
struct MergeWeights {
    std::uint8_t w[3][256][256];
    MergeWeights()
    {
        for (int s = 0; s < 3; ++s)
            for (int b = 0; b < 256; ++b)
                for (int c = 0; c < 256; ++c) w[s][b][c] = b + 1 < c ? std::uint8_t(b * kScaleMultiplier[s] / c) : 0;
    }
};

const MergeWeights& mergeweights()
{
    static const MergeWeights table;
    return table;
}

}  // namespace

void mergepixels(const MergeRow& row, int x0, int x1)
{
    const MergeWeights& table = mergeweights();
    const unsigned code = row.code;
    const int limit = row.noise + 3;
    for (int x = x0; x < x1; ++x) {
        const int i = 3 * x;
        const std::uint8_t* p = row.pixels + i;
        // Each scale: where the contrast leads the stored score by at least 2, the stored
        // colour, score and depth code move toward the frame by w (old) and v = 255 − w (new).
        for (int s = 0; s < 3; ++s) {
            const unsigned score = row.score[s][x];
            const unsigned c = row.contrast[s][x];
            if (score + 1 >= c) continue;
            const unsigned w = table.w[s][score][c];
            const unsigned v = 255 - w;
            std::uint8_t* stack = row.stack[s] + i;
            stack[0] = std::uint8_t((stack[0] * w + p[0] * v) >> 8);
            stack[1] = std::uint8_t((stack[1] * w + p[1] * v) >> 8);
            stack[2] = std::uint8_t((stack[2] * w + p[2] * v) >> 8);
            row.score[s][x] = std::uint8_t((score * w + c * v) >> 8);
            std::uint8_t& depth = row.depth[s][x];
            depth = std::uint8_t((depth * w + code * v) >> 8);
        }

        // The top three combined scores Q = (2·C + D) div 3, lowest in blue, highest in red; a
        // Q that enters moves the top-three colour and depth code toward the frame by b/8.
        if (!row.top3) continue;
        const int Q = int(2 * row.contrast[0][x] + row.contrast[1][x]) / 3;
        std::uint8_t* T = row.top3 + i;
        if (Q <= limit || Q <= T[0]) continue;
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
        std::uint8_t* o = row.weighted + i;
        o[0] = std::uint8_t((a * o[0] + b * p[0] + 4) >> 3);
        o[1] = std::uint8_t((a * o[1] + b * p[1] + 4) >> 3);
        o[2] = std::uint8_t((a * o[2] + b * p[2] + 4) >> 3);
        std::uint8_t& wd = row.weighted_depth[x];
        wd = std::uint8_t((a * wd + b * code + 4) >> 3);
    }
}

}  // namespace detail

namespace {

// The fine contrast smoothed over the four diagonal neighbours, for m = 1..w−2.
VELTRAN_ROW_CLONES void finerow(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
                                const std::uint8_t* __restrict dn, std::uint8_t* __restrict out, int w)
{
    for (int m = 1; m < w - 1; ++m)
        out[m] = std::uint8_t((4u * mid[m] + up[m - 1] + up[m + 1] + dn[m - 1] + dn[m + 1]) >> 3);
}

// out[2m] = out[2m + 1] = in[m] for m = from..to: a half-size row at frame width.
VELTRAN_ROW_CLONES void doublerow(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int from, int to)
{
    for (int m = from; m <= to; ++m) {
        out[2 * m] = in[m];
        out[2 * m + 1] = in[m];
    }
}

// The pictures the loading pass keeps from frame to frame: those that start as the first
// frame's colours (the three stacks and the weighted stack) and those that start at zero (the
// top three, and in grey the three scores, their depth codes and the weighted depth codes).
// Without the top-three stacks only the three stacks, their scores and depth codes are kept.
struct RunningPictures {
    std::vector<Image*> copied, cleared, clearedGrey;
};

RunningPictures runningpictures(Workspace& ws, bool topthree)
{
    RunningPictures r{{&ws.bmp_stack_fine, &ws.bmp_stack_mid, &ws.bmp_stack_coarse},
                      {},
                      {&ws.bmp_score_fine, &ws.bmp_score_mid, &ws.bmp_score_coarse, &ws.bmp_depth_fine,
                       &ws.bmp_depth_mid, &ws.bmp_depth_coarse}};
    if (topthree) {
        r.copied.push_back(&ws.bmp_weighted);
        r.cleared.push_back(&ws.bmp_top3);
        r.clearedGrey.push_back(&ws.bmp_weighted_depth);
    }
    return r;
}

// Row y of the running pictures as a series' first frame starts them.
void startrow(const RunningPictures& running, const Image& frame, int y)
{
    const std::size_t n = frame.stride();
    for (Image* img : running.copied) std::memcpy(img->row(y), frame.row(y), n);
    for (Image* img : running.cleared) std::memset(img->row(y), 0, n);
    for (Image* img : running.clearedGrey) std::memset(img->row(y), 0, img->stride());
}

// Rows y0..y1−1 of the scoring pass. Every pixel reads and writes only its own place in the
// stacks, so row ranges are independent of each other and bands of them run on threads of
// their own, each with its own row scratch. With `start` each row of the stacks is
// set up from the frame just before it is merged, while it is still in the cache.
void scorerows(Workspace& ws, const ContrastPlanes& map, std::uint8_t code, const Image& frame, int noise, int d,
               int y0, int y1, bool vector, bool start, bool topthree)
{
    const int x0 = 5, x1 = frame.width() - 5;
    const int mw = map.fine.width();
    // The row's three contrasts at frame resolution: the fine one smoothed over the four
    // diagonal neighbours in the map, the others as they are.
    std::vector<std::uint8_t> fineAtMap(static_cast<std::size_t>(mw)), C(static_cast<std::size_t>(frame.width()));
    std::vector<std::uint8_t> D(C.size()), E(C.size());
    const RunningPictures running = runningpictures(ws, topthree);
    detail::MergeRow row{};
    row.code = code;
    row.noise = noise;
    int mapRow = -1;
    for (int y = y0; y < y1; ++y) {
        const int my = y / d;
        if (my != mapRow) {
            mapRow = my;
            const std::uint8_t* u = map.fine.row(my - 1);
            const std::uint8_t* dn = map.fine.row(my + 1);
            const std::uint8_t* c0 = map.fine.row(my);
            const std::uint8_t* c1 = map.mid.row(my);
            const std::uint8_t* c2 = map.coarse.row(my);
            std::uint8_t* f = fineAtMap.data();
            finerow(u, c0, dn, f, mw);
            if (d == 1) {
                row.contrast[0] = f;
                row.contrast[1] = c1;
                row.contrast[2] = c2;
            } else {
                doublerow(f, C.data(), x0 / 2, (x1 - 1) / 2);
                doublerow(c1, D.data(), x0 / 2, (x1 - 1) / 2);
                doublerow(c2, E.data(), x0 / 2, (x1 - 1) / 2);
                row.contrast[0] = C.data();
                row.contrast[1] = D.data();
                row.contrast[2] = E.data();
            }
        }
        if (start) startrow(running, frame, y);
        detail::pointStackRows(row, ws, y);
        if (topthree) {
            row.weighted = ws.bmp_weighted.row(y);
            row.weighted_depth = ws.bmp_weighted_depth.row(y);
            row.top3 = ws.bmp_top3.row(y);
        }
        row.pixels = frame.row(y);
        const int done = vector ? detail::mergevector(row, x0, x1) : x0;
        detail::mergepixels(row, done, x1);
    }
}

void requireFrameShape(const Image& img, const Image& frame, bool grey, const char* what)
{
    if (img.isGrey() != grey || img.width() != frame.width() || img.height() != frame.height())
        throw std::invalid_argument(std::string("scoreframe: ") + what + " does not have the frame's size");
}

int mapscale(const ContrastPlanes& map, const Image& frame)
{
    const Image& fine = map.fine;
    for (const Image* plane : {&map.mid, &map.coarse})
        if (!plane->isGrey() || plane->width() != fine.width() || plane->height() != fine.height())
            throw std::invalid_argument("scoreframe: the contrast planes differ in size");
    if (frame.isGrey() || !fine.isGrey() || fine.width() == 0)
        throw std::invalid_argument("scoreframe: needs a 24-bit frame and grey contrast planes");
    const int d = (frame.width() + 3) / fine.width();
    if (d < 1 || d > 2 || (frame.width() - 6) / d + 1 >= fine.width() || (frame.height() - 6) / d + 1 >= fine.height())
        throw std::invalid_argument("scoreframe: the map is neither of full nor of half size");
    return d;
}

// A border of 5 pixels is never scored.
bool scored(const Image& frame) { return frame.width() >= 11 && frame.height() >= 11; }

}  // namespace

void scoreframe(Workspace& ws, const ContrastPlanes& map, std::uint8_t code, const Image& frame, int noise, bool topthree,
                int threads)
{
    const int d = mapscale(map, frame);
    const RunningPictures running = runningpictures(ws, topthree);
    for (const auto* list : {&running.copied, &running.cleared})
        for (const Image* img : *list) requireFrameShape(*img, frame, false, "a running stack");
    for (const Image* img : running.clearedGrey) requireFrameShape(*img, frame, true, "a running score");
    if (!scored(frame)) return;
    const bool vector = detail::mergevectorsupported();
    forbands(5, frame.height() - 5, BandSettings{threads}, [&](int y0, int y1) {
        scorerows(ws, map, code, frame, noise, d, y0, y1, vector, false, topthree);
    });
}

void startstacks(Workspace& ws, const ContrastPlanes& map, std::uint8_t code, const Image& frame, int noise, bool topthree,
                 int threads)
{
    const int d = mapscale(map, frame);
    const RunningPictures running = runningpictures(ws, topthree);
    for (const auto* list : {&running.copied, &running.cleared})
        for (Image* img : *list) img->reshape(frame.width(), frame.height());
    for (Image* img : running.clearedGrey) img->reshape(frame.width(), frame.height(), PixelFormat::Grey8);
    if (!topthree) ws.bmp_weighted = ws.bmp_weighted_depth = ws.bmp_top3 = Image();
    // The unscored border rows are only set up; the rows between are set up as they are merged.
    const int h = frame.height();
    const bool merge = scored(frame);
    const int y0 = merge ? 5 : h, y1 = merge ? h - 5 : h;
    for (int y = 0; y < y0; ++y) startrow(running, frame, y);
    if (merge) {
        const bool vector = detail::mergevectorsupported();
        forbands(y0, y1, BandSettings{threads}, [&](int b0, int b1) {
            scorerows(ws, map, code, frame, noise, d, b0, b1, vector, true, topthree);
        });
    }
    for (int y = y1; y < h; ++y) startrow(running, frame, y);
}

}  // namespace veltran
