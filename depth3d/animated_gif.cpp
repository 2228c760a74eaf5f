// The animated GIF generator over the marked entries of the list. Frames are read and encoded
// one at a time; the frames of the way back are the encoded frames of the way forth again.
#include "depth3d/animated_gif.h"

#include <algorithm>
#include <deque>
#include <future>
#include <optional>

#include "app/io/file_access.h"
#include "app/io/gif_animation.h"
#include "app/io/imagefiles.h"
#include "app/io/typed_name.h"
#include "engine/parallel.h"
#include "engine/progress.h"
#include "engine/series_frames.h"

namespace veltran {

// With n = 4 and backAndForth the order is 0 1 2 3 2 1; the way back stops at 1, so when the loop
// restarts frame 0 is not shown twice in a row. For n ≤ 2 the order is only 0 … n − 1, and n ≤ 0
// gives an empty order.
std::vector<int> gifframeorder(int n, bool backAndForth)
{
    std::vector<int> order;
    for (int i = 0; i < n; ++i) order.push_back(i);
    if (backAndForth && n > 2)
        for (int i = n - 2; i >= 1; --i) order.push_back(i);
    return order;
}

// A negative delay counts as 0, so the divisor is at least 1. For example, delay 50 gives 2200 /
// 51 = 43 and delay 0 gives 2200.
int gifspeed(int delay) { return 2200 / (std::max(delay, 0) + 1); }

std::string AnimatedGifOutcome::message() const { return leftoutsentence(left_out, " of the animated GIF"); }

AnimatedGifOutcome makeanimatedgif(Workspace& ws, std::vector<std::string>& list, const std::string& name,
                                   const AnimatedGifSettings& settings, const StackHooks& hooks)
{
    AnimatedGifOutcome out;
    FramePlan plan = markedframes(list);
    if (plan.names.empty()) throw UserError(kNoMarkedForGif);
    checktypedname(name);
    // A name matching a marked entry is refused before any picture is read.
    if (std::find(plan.names.begin(), plan.names.end(), name) != plan.names.end())
        throw UserError(name + " is one of the marked pictures and would be overwritten. Please choose another name.");
    if (!hooks.load) throw std::invalid_argument("makeanimatedgif: file access hooks missing");

    // Files of other types, and headers that cannot be read, are known before anything is
    // read in full; so are the sizes.
    FramePlan pictures;
    // Only names whose extension a decoder handles go on to checkframes, which probes their
    // headers and returns those it cannot read; pictures then holds the size and unreadable set
    // that plan takes over below.
    for (const std::string& frame : plan.names) {
        if (decodesByExtension(frame))
            pictures.names.push_back(frame);
        else
            out.left_out.push_back({frame, "it is not a picture file"});
    }
    for (const SkippedFile& s : checkframes(ws, hooks, pictures)) out.left_out.push_back(s);
    plan.size = pictures.size;
    plan.sizeSource = pictures.sizeSource;
    plan.unreadable = pictures.unreadable;

    ProgressRun progress(ws, "Generating animated GIF", int(plan.names.size()));
    // With more than one thread the frames are encoded on workers (as many at once as there
    // are threads) while the next ones are read; they join the file in their order.
    const std::size_t workers = std::size_t(threadcount(ws));
    std::optional<AnimatedGif> gif;
    std::deque<std::future<Bytes>> encoding;
    // collect(keep) adds finished encodings to the file oldest first until at most keep remain.
    // Frames therefore join in read order even when workers finish out of order; get() waits for
    // each one.
    auto collect = [&](std::size_t keep) {
        while (encoding.size() > keep) {
            gif->addEncoded(encoding.front().get());
            encoding.pop_front();
        }
    };
    int read = 0;
    for (const std::string& frame : plan.names) {
        if (plan.unreadable.count(frame) || !decodesByExtension(frame)) continue;
        try {
            hooks.load(ws, frame);
        } catch (const UserError& e) {
            out.left_out.push_back({frame, readFailure(e)});
            continue;
        }
        checkframesize(plan, frame, {ws.bmp_load.width(), ws.bmp_load.height()});
        if (!gif) {
            gif.emplace(ws.bmp_load.width(), ws.bmp_load.height());
            out.width = ws.bmp_load.width();
            out.height = ws.bmp_load.height();
        }
        if (workers > 1) {
            // At most workers − 1 stay pending before one is added, so with 4 threads no more than
            // 4 frames are encoded at once while the next one is read.
            collect(workers - 1);
            // The picture is captured by value because the next hooks.load replaces ws.bmp_load
            // while this worker may still be encoding.
            encoding.push_back(std::async(std::launch::async, [picture = ws.bmp_load, delay = settings.delay] {
                return AnimatedGif::encodeFrame(picture, delay);
            }));
        } else {
            gif->addEncoded(AnimatedGif::encodeFrame(ws.bmp_load, settings.delay));
        }
        // read counts the frames in the file so far and is the n given to gifframeorder.
        ++read;
        if (!progress.step()) {
            out.stopped = true;
            // Nothing is written. Futures from std::async still in the deque wait for their
            // workers when they are destroyed.
            return out;
        }
    }
    collect(0);
    // Named in list order.
    std::stable_sort(out.left_out.begin(), out.left_out.end(), [&plan](const SkippedFile& a, const SkippedFile& b) {
        return std::find(plan.names.begin(), plan.names.end(), a.name) < std::find(plan.names.begin(), plan.names.end(), b.name);
    });
    if (!gif) throw UserError("None of the marked pictures could be read, so no animated GIF was made. " + out.message());
    const std::vector<int> order = gifframeorder(read, settings.back_and_forth);
    // Frames past read are repeats of frames already encoded: read = 4 adds frames 2 and 1 again.
    for (std::size_t k = std::size_t(read); k < order.size(); ++k) gif->repeatFrame(order[k]);
    out.frames = gif->frames();
    writeFileAtomically(ws.current_folder + name, gif->finish());
    out.name = name;

    // Either marking of the name counts as listed, so a second run over the same list adds no
    // second entry.
    if (std::find(list.begin(), list.end(), "[_] " + name) == list.end() &&
        std::find(list.begin(), list.end(), "[X] " + name) == list.end()) {
        const std::string entry = "[_] " + name;
        list.insert(list.begin(), entry);
        if (hooks.list_insert) hooks.list_insert(0, entry);
        out.listed = true;
    }
    return out;
}

Bytes animatedgifof(const std::vector<const Image*>& frames, const AnimatedGifSettings& settings)
{
    if (frames.empty()) throw UserError("An animated GIF needs at least one frame.");
    AnimatedGif gif(frames.front()->width(), frames.front()->height());
    for (const Image* f : frames) gif.addFrame(*f, settings.delay);
    const std::vector<int> order = gifframeorder(int(frames.size()), settings.back_and_forth);
    // As in makeanimatedgif, every frame is encoded once and the way back is only repeats.
    for (std::size_t k = frames.size(); k < order.size(); ++k) gif.repeatFrame(order[k]);
    return gif.finish();
}

}  // namespace veltran
