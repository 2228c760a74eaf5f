// Colour-based stacking: the channel ranking of the target, the per-frame merge by the
// cross-weighted distance to the target, the strip of non-target colours, the names, and the
// whole run from the Go button of the colour panel to the saved result.
#include "engine/colour_stacking.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine/errors.h"
#include "engine/progress.h"
#include "engine/series_frames.h"

namespace veltran {

ChannelRanking rankchannels(Image::Bgr t)
{
    constexpr int B = 0, G = 1, R = 2;
    if (t.b < t.g) {
        if (t.r < t.g) return t.b < t.r ? ChannelRanking{G, R, B} : ChannelRanking{G, B, R};
        return {R, G, B};
    }
    if (t.b < t.r) return {R, B, G};
    return t.g < t.r ? ChannelRanking{B, R, G} : ChannelRanking{B, G, R};
}

Image::Bgr targetpixel(std::uint32_t colour)
{
    return {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)};
}

std::uint8_t colourcode(int i, int n)
{
    const int num = i * 255;
    int q = num / n;
    const int twice = 2 * (num % n);
    if (twice > n || (twice == n && (q & 1))) ++q;
    return std::uint8_t(q);
}

namespace {

int channel(Image::Bgr c, int offset) { return offset == 0 ? c.b : offset == 1 ? c.g : c.r; }

// The merge of one frame with the ranked channels fixed at compile time, so the row loop reads
// them at constant offsets. The first frame of a run takes every inner pixel (no distance
// reaches the starting 255 + 255): it writes the depth index without comparing.
template <int Q, int R, bool First>
void mergerows(const Image& frame, int tq, int tr, std::uint8_t code, Image& result, Image& depthindex)
{
    const int w = frame.width(), h = frame.height();
    const int tq8 = 8 * tq, tr8 = 8 * tr;
    for (int y = 1; y < h - 1; ++y) {
        const std::uint8_t* __restrict up = frame.row(y - 1);
        const std::uint8_t* __restrict c = frame.row(y);
        const std::uint8_t* __restrict dn = frame.row(y + 1);
        std::uint8_t* __restrict res = result.row(y);
        std::uint8_t* __restrict di = depthindex.row(y);
        for (int x = 1; x < w - 1; ++x) {
            const int i = 3 * x;
            const int eq = up[i + Q] + c[i - 3 + Q] + 4 * c[i + Q] + c[i + 3 + Q] + dn[i + Q] - tq8;
            const int er = up[i + R] + c[i - 3 + R] + 4 * c[i + R] + c[i + 3 + R] + dn[i + R] - tr8;
            const int dq = (std::abs(eq) + 4) >> 3;
            const int dr = (std::abs(er) + 4) >> 4;
            if (First || dq + dr < di[i] + di[i + 1]) {
                di[i] = std::uint8_t(dq);
                di[i + 1] = std::uint8_t(dr);
                di[i + 2] = code;
                if (!First) {
                    res[i] = c[i];
                    res[i + 1] = c[i + 1];
                    res[i + 2] = c[i + 2];
                }
            }
        }
    }
}

bool sameshape(const Image& a, const Image& b)
{
    return !a.isGrey() && !b.isGrey() && a.width() == b.width() && a.height() == b.height();
}

template <bool First>
void mergeranked(const Image& frame, Image::Bgr target, const ChannelRanking& rank, std::uint8_t code, Image& result,
                 Image& depthindex)
{
    const int tq = channel(target, rank.q), tr = channel(target, rank.r);
    auto run = [&]<int Q, int R>() { mergerows<Q, R, First>(frame, tq, tr, code, result, depthindex); };
    switch (rank.q * 3 + rank.r) {
    case 0 * 3 + 1: run.template operator()<0, 1>(); break;
    case 0 * 3 + 2: run.template operator()<0, 2>(); break;
    case 1 * 3 + 0: run.template operator()<1, 0>(); break;
    case 1 * 3 + 2: run.template operator()<1, 2>(); break;
    case 2 * 3 + 0: run.template operator()<2, 0>(); break;
    case 2 * 3 + 1: run.template operator()<2, 1>(); break;
    default: throw std::invalid_argument("mergecolourframe: channels not ranked");
    }
}

// The pixel of the depth index no frame has set: distances 255 and 255, code 0.
constexpr std::uint8_t kUnset[3] = {255, 255, 0};

}  // namespace

void mergecolourframe(const Image& frame, Image::Bgr target, const ChannelRanking& rank, std::uint8_t code,
                      Image& result, Image& depthindex)
{
    if (!sameshape(frame, result) || !sameshape(frame, depthindex))
        throw std::invalid_argument("mergecolourframe: working pictures of different size");
    mergeranked<false>(frame, target, rank, code, result, depthindex);
}

void startcolourstack(Image& result, Image::Bgr target, const ChannelRanking& rank, std::uint8_t code,
                      Image& depthindex)
{
    if (result.isGrey()) throw std::invalid_argument("startcolourstack: grey frame");
    const Image& frame = result;
    const int w = frame.width(), h = frame.height();
    depthindex.reshape(w, h);
    // The border is never taken: it keeps the unset pixel; every inner pixel takes the frame.
    auto unset = [&depthindex](int x, int y) { std::memcpy(depthindex.row(y) + 3 * x, kUnset, 3); };
    for (int x = 0; x < w; ++x) {
        unset(x, 0);
        unset(x, h - 1);
    }
    for (int y = 1; y < h - 1; ++y) {
        unset(0, y);
        unset(w - 1, y);
    }
    // The first pass writes the depth index only, so the result may be the frame it reads.
    mergeranked<true>(frame, target, rank, code, result, depthindex);
}

Image colourdepthmap(const Image& depthindex, const DepthColourTable& colours)
{
    Image map(depthindex.width(), depthindex.height());
    const int w = depthindex.width();
    for (int y = 0; y < depthindex.height(); ++y) {
        const std::uint8_t* __restrict di = depthindex.row(y);
        std::uint8_t* __restrict dm = map.row(y);
        for (int x = 0; x < w; ++x, di += 3, dm += 3) {
            // A taken pixel's second distance is at most (8·255 + 4) >> 4 = 127.
            if (di[1] == 255) {
                std::memcpy(dm, kUnset, 3);
            } else {
                const Image::Bgr c = colours[di[2]];
                dm[0] = c.b;
                dm[1] = c.g;
                dm[2] = c.r;
            }
        }
    }
    return map;
}

void stripnontarget(Image& result, Image::Bgr target, const ChannelRanking& rank)
{
    const int tq = channel(target, rank.q);
    const int mr = tq - channel(target, rank.r), ms = tq - channel(target, rank.s);
    for (int y = 0; y < result.height(); ++y) {
        std::uint8_t* p = result.row(y);
        for (int x = 0; x < result.width(); ++x, p += 3) {
            const int v = p[rank.q];
            p[rank.r] = std::uint8_t(mr < v ? v - mr : 0);
            p[rank.s] = std::uint8_t(ms < v ? v - ms : 0);
        }
    }
}

namespace {

// The name without the tag: "col_r" or "map_r" follows the prefix.
std::string colourname(const Workspace& ws, const char* tag)
{
    const Image::Bgr t = targetpixel(ws.target_colour);
    return ws.file_prefix + tag + std::to_string(t.r) + "_g" + std::to_string(t.g) + "_b" + std::to_string(t.b) +
           ws.original_name_part + ws.output_format;
}

// `StackColours`: the pass over the marked frames, the strip and the saving.
void stackcolours(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks, FramePlan& plan,
                  ProgressRun& progress, StackOutcome& out)
{
    ws.last_operation = 2;
    const int n = int(plan.names.size());
    auto load = [&](int i) {
        const std::string& name = plan.names[std::size_t(i)];
        try {
            hooks.load(ws, name);
        } catch (const UserError& e) {
            plan.unreadable.insert(name);
            out.left_out.push_back({name, readFailure(e)});
            return false;
        }
        checkframesize(plan, name, {ws.bmp_load.width(), ws.bmp_load.height()});
        return true;
    };
    // The first marked frame that can be read sets up the result.
    int first = 0;
    while (first < n && (plan.unreadable.count(plan.names[std::size_t(first)]) || !load(first))) ++first;
    if (first == n) throw UserError("None of the marked files could be read, so there is nothing to stack.");

    const Image::Bgr target = targetpixel(ws.target_colour);
    const ChannelRanking rank = rankchannels(target);
    if (hooks.result_caption) hooks.result_caption(kStackingCaption);

    int i = first;
    for (; i < n; ++i) {
        if (i != first && (plan.unreadable.count(plan.names[std::size_t(i)]) || !load(i))) continue;
        if (i == first) {
            // A single run needs the frame no more once it is the result.
            ws.bmp_result = hooks.single_run ? std::move(ws.bmp_load) : ws.bmp_load;
            startcolourstack(ws.bmp_result, target, rank, colourcode(i, n), ws.bmp_depthindex);
        } else {
            mergecolourframe(ws.bmp_load, target, rank, colourcode(i, n), ws.bmp_result, ws.bmp_depthindex);
        }
        ++out.frames_merged;
        progress.step();
        if (ws.stop_requested) break;
    }
    out.stopped = i < n - 1;
    if (hooks.single_run) ws.bmp_load = Image();

    if (ws.strip_non_target) stripnontarget(ws.bmp_result, target, rank);
    // A single run that neither saves nor shows the depth map needs none.
    if (!hooks.single_run || hooks.keep_depthmap || ws.auto_save_depthmap || hooks.depth_final)
        ws.bmp_depthmap = colourdepthmap(ws.bmp_depthindex, ws.depth_colours);
    else
        ws.bmp_depthmap = Image();
    if (hooks.depth_final) hooks.depth_final(ws);

    // An output format of "Original" saves the result as a bitmap.
    if (ws.output_format == "asis") ws.output_format = ".bmp";
    hooks.save(ws, ws.bmp_result, colourname(ws, "col_r"));
    out.saved.push_back(ws.last_saved_name);
    listresult(list, hooks, out.inserted, 0, ws.last_saved_name);
    if (ws.auto_save_depthmap) {
        hooks.save(ws, ws.bmp_depthmap, colourname(ws, "map_r"));
        out.saved.push_back(ws.last_saved_name);
        listresult(list, hooks, out.inserted, 1, ws.last_saved_name);
    }
    if (hooks.show_result) hooks.show_result(ws.bmp_result);

    // The 3D views take the result as their canvas.
    ws.bmp_background = ws.bmp_result;
    ws.result_ready = true;
    ws.depthmap_ready = true;
}

}  // namespace

std::string colourresultname(Workspace& ws)
{
    if (ws.output_format == "asis") ws.output_format = ".bmp";
    return colourname(ws, "col_r");
}

StackOutcome BnColorStartClick(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks)
{
    StackOutcome out;
    FramePlan plan = markedframes(list);
    if (plan.names.empty()) return out;
    if (!hooks.load || !hooks.save) throw std::invalid_argument("BnColorStartClick: file access hooks missing");

    // Sizes and readability are known before anything changes.
    out.left_out = checkframes(ws, hooks, plan);
    if (hooks.probe && plan.unreadable.size() == plan.names.size())
        throw UserError("None of the marked files can be read, so there is nothing to stack.");

    if (ws.original_name_option) {
        const std::string& name = plan.names.front();
        ws.original_name_part = "_" + name.substr(0, name.rfind('.'));
    } else {
        ws.original_name_part.clear();
    }
    ws.stop_requested = false;
    ProgressRun progress(ws, kColourCaption, int(plan.names.size()));
    if (hooks.show_result_window) hooks.show_result_window();
    if (hooks.result_caption && !list.empty()) hooks.result_caption(kResultCaptionPrefix + entryname(list.front()));

    // A run that fails half-way leaves no result to save or view.
    ws.result_ready = false;
    ws.depthmap_ready = false;
    stackcolours(ws, list, hooks, plan, progress, out);
    // A following focus-stacking run that reuses its stacks must make its own background again:
    // this run's background is the colour result.
    ws.background_prepared = false;
    progress.ready();
    out.ran = true;
    out.result_caption = "VELTRAN: Result";
    ws.stacked_count = int(plan.names.size());
    return out;
}

}  // namespace veltran
