// One focus-stacking run from the Go button to the saved result: checking the marked frames,
// the loading pass that merges them one by one, the final stages, naming, saving and the
// image list, and the four-settings test run.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/align.h"
#include "engine/errors.h"
#include "engine/parallel.h"
#include "engine/pixgraph.h"
#include "engine/progress.h"
#include "engine/series_frames.h"
#include "engine/stacking.h"

namespace veltran {

namespace {

// Reads every marked file's size from its header, so that a series of mixed sizes is refused
// before anything changes. Files that cannot be read are left out of the run.
void checkframes(Workspace& ws, const StackHooks& hooks, FramePlan& plan, StackOutcome& out)
{
    out.left_out = veltran::checkframes(ws, hooks, plan);
    if (hooks.probe && plan.unreadable.size() == plan.names.size())
        throw UserError("None of the marked files can be read, so there is nothing to stack.");
}

// Validates the number fields the run will read, before anything changes.
void checksettings(const StackingSettings& s, bool loading)
{
    if (s.weighted_percent < 0 || s.weighted_percent > 100)
        throw UserError("The weighted average must lie between 0 and 100 %.");
    if (!s.test4) fieldvalue(s.noise);
    if (s.patches != "0" && (s.test4 || textabove(s.noise, "1"))) fieldvalue(s.patches);
    if (loading) preference(s);
}

void show(const StackHooks& hooks, const Image& picture)
{
    if (hooks.show_result) hooks.show_result(picture);
}

// `bilderneu`: with a result window to show it in, the first marked frame appears while the
// run starts. The stacks it prepares are replaced by the first frame processed, so a run
// without a display skips reading it.
void bilderneu(Workspace& ws, const StackHooks& hooks, const FramePlan& plan)
{
    if (!hooks.show_result) return;
    for (const auto& name : plan.names) {
        if (plan.unreadable.count(name)) continue;
        try {
            hooks.load(ws, name);
        } catch (const UserError&) {
            return;  // the loading pass reports it
        }
        break;
    }
    ws.bmp_stack_fine = ws.bmp_load;
    ws.bmp_stack_mid = ws.bmp_load;
    ws.bmp_stack_coarse = ws.bmp_load;
    ws.bmp_top3.resize(ws.bmp_load.width(), ws.bmp_load.height());
    ws.bmp_score_fine.resize(ws.bmp_load.width(), ws.bmp_load.height(), PixelFormat::Grey8);
    for (Image* img : {&ws.bmp_score_mid, &ws.bmp_score_coarse, &ws.bmp_depth_fine, &ws.bmp_depth_mid,
                       &ws.bmp_depth_coarse, &ws.bmp_weighted_depth})
        *img = ws.bmp_score_fine;
    hooks.show_result(ws.bmp_load);
}

// `exportstep`: the stack so far as a bitmap "step_NNN.bmp" in the current folder.
void exportstep(Workspace& ws, const StackHooks& hooks, int merged, StackOutcome& out)
{
    const Image& step = ws.stacking.weighted_percent >= 50 ? ws.bmp_weighted : ws.bmp_stack_mid;
    show(hooks, step);
    const std::string path = ws.current_folder + stepfilename(merged);
    if (!hooks.write_bitmap) throw UserError("The stacking steps cannot be exported here.");
    hooks.write_bitmap(step, path);
    out.step_files.push_back(path);
}

// The running minimum, maximum and mean of the frames for the background. A single run makes
// its background once, in the mode set now, so it keeps only what that mode reads.
void accumulate(Workspace& ws, const StackHooks& hooks, const Image& work, int accumulated, int threads)
{
    if (!hooks.single_run) {
        minmaxmean(work, ws.bmp_darkest, ws.bmp_brightest, accumulated, ws.bmp_mean, threads);
        return;
    }
    const BackgroundMode m = ws.background_mode;
    const bool dark = m == BackgroundMode::Darkest || m == BackgroundMode::DarkBrightMix;
    const bool bright = m == BackgroundMode::Brightest || m == BackgroundMode::DarkBrightMix;
    const bool mean = m == BackgroundMode::Mean;
    runningstats(work, dark ? &ws.bmp_darkest : nullptr, bright ? &ws.bmp_brightest : nullptr, accumulated,
                 mean ? &ws.bmp_mean : nullptr, threads);
}

// The entry below k (1-based, counting up the list) that the loading pass reads next: the
// next one up the list not already left out; 0 when there is none.
int nextframe(const FramePlan& plan, int k)
{
    for (--k; k > 0; --k)
        if (!plan.unreadable.count(plan.names[std::size_t(k - 1)])) return k;
    return 0;
}

// A picture read apart from the workspace put in place as `loadimage` puts it.
void installframe(Workspace& ws, Image picture, const std::string& name)
{
    ws.bmp_load = std::move(picture);
    ws.load_width = std::uint16_t(ws.bmp_load.width());
    ws.load_height = std::uint16_t(ws.bmp_load.height());
    ws.loaded_file_name = name;
}

// `loadframes`: every marked frame from the bottom of the list up is read, turned into its
// contrast map and merged into the running stacks. Only the stacks are kept, never the frames.
// With more than one thread the next frame is read on a worker while this one is merged, and
// the passes over a frame spread their rows over the threads.
void loadframes(Workspace& ws, const StackHooks& hooks, FramePlan& plan, ProgressRun& progress,
                StackOutcome& out)
{
    const StackingSettings& s = ws.stacking;
    const bool alignOn = s.align;
    AlignState align;  // carried from frame to frame; the reference is the previous aligned frame
    const int n = int(plan.names.size());
    const long double p = preference(s);
    const int noise = fieldvalue(s.noise);
    // The top-three stacks serve only the weighted average (and what shows or exports it).
    const bool topthree = !hooks.single_run || s.weighted_percent > 0;
    Image half, reference;
    ContrastPlanes map;
    int accumulated = 0;  // frames in the running minimum, maximum and mean
    bool first = true;
    out.frames_merged = 0;
    const int threads = threadcount(ws);
    // The worker reads only the names, which stay as they are during the pass, and its copy of
    // the folder.
    const bool ahead = threads > 1 && bool(hooks.read);
    ReadAhead<Image> frames(ahead, [&hooks, &plan, folder = ws.current_folder](int k) {
        return hooks.read(folder, plan.names[std::size_t(k - 1)]);
    });

    int k = n;
    for (; k > 0 && !ws.stop_requested; --k) {
        const std::string& name = plan.names[std::size_t(k - 1)];
        if (plan.unreadable.count(name)) continue;
        const std::uint8_t code = depthcode(k, n);
        const double factor = contrastfactor(code, p);
        // The previous frame is let go first, so no more than this frame and the one read
        // ahead are ever held at once.
        ws.bmp_load = Image();
        bool readable = true;
        std::string failure;  // why the frame could not be read
        try {
            if (ahead)
                installframe(ws, frames.take(k), name);
            else
                hooks.load(ws, name);
        } catch (const UserError& e) {
            readable = false;
            failure = readFailure(e);
        }
        if (const int next = nextframe(plan, k); next > 0) frames.ahead(next);
        if (!readable) {
            plan.unreadable.insert(name);
            out.left_out.push_back({name, failure});
            continue;
        }
        const FrameSize size{ws.bmp_load.width(), ws.bmp_load.height()};
        checkframesize(plan, name, size);

        // Large frames get their contrast map at half size unless "Slow & fine" is chosen.
        const int mapScale = (size.width + size.height < 3000 || ws.slow_fine) ? 1 : 2;
        if (first) {
            if (alignOn) {
                reference = ws.bmp_load;
                resetalign(align, ws);
            }
        } else if (alignOn) {
            alignimage(align, reference, ws.bmp_load, false);
            // A frame the precise method could not align is stacked as it is; the next one is
            // aligned to the last frame that was.
            if (align.unaligned)
                out.unaligned.push_back({name, align.unaligned_reason});
            else
                reference = ws.bmp_load;
        }
        if (mapScale == 2) halfsize(ws.bmp_load, half);
        const Image& work = mapScale == 2 ? half : ws.bmp_load;

        if (!ws.background_prepared) accumulate(ws, hooks, work, accumulated++, threads);
        contrastplanes(work, map, factor, s.filter_setting, threads);
        // The first frame sets up the stacks as it is merged into them.
        if (first)
            startstacks(ws, map, code, ws.bmp_load, noise, topthree, threads);
        else
            scoreframe(ws, map, code, ws.bmp_load, noise, topthree, threads);
        first = false;
        ++out.frames_merged;

        if (ws.export_steps) exportstep(ws, hooks, n - k + 1, out);
        show(hooks, s.weighted_percent >= 50 ? ws.bmp_weighted : ws.bmp_stack_mid);
        progress.step();
    }
    out.stopped = k > 0;
    if (out.frames_merged == 0)
        throw UserError("None of the marked files could be read, so there is nothing to stack.");
}

// The name, auto-enhance, saving and list entries at the end of a run.
void finishstack(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks, StackOutcome& out)
{
    const std::string name = stackresultname(ws);
    if (hooks.depth_final) hooks.depth_final(ws);
    if (ws.stacking.auto_enhance) {
        autoenhance(ws.bmp_result);
        show(hooks, ws.bmp_result);
    }
    // A subfolder batch writes its results into the upper-level folder.
    if (ws.batch_running) ws.current_folder = ws.batch_parent_folder;
    hooks.save(ws, ws.bmp_result, name);
    out.saved.push_back(ws.last_saved_name);
    auto listed = [&list](const std::string& entry) { return std::find(list.begin(), list.end(), entry) != list.end(); };
    auto insert = [&](int position, const std::string& entry) {
        list.insert(list.begin() + std::min<std::ptrdiff_t>(position, std::ptrdiff_t(list.size())), entry);
        out.inserted.push_back({position, entry});
        if (hooks.list_insert) hooks.list_insert(position, entry);
    };
    if (!listed("[X] " + ws.last_saved_name) && !listed("[_] " + ws.last_saved_name))
        insert(0, "[_] " + ws.last_saved_name);
    out.result_caption = kResultCaptionPrefix + ws.last_saved_name;
    if (hooks.result_caption) hooks.result_caption(out.result_caption);

    if (ws.auto_save_depthmap) {
        hooks.save(ws, ws.bmp_depthmap, depthmapname(ws.last_saved_name));
        out.saved.push_back(ws.last_saved_name);
        if (!listed("[_] " + ws.last_saved_name)) insert(1, "[_] " + ws.last_saved_name);
    }
}

// The "2x" alignment: the menu operation over the whole list before loading. The aligned
// copies take their sources' places in the list, and the run stacks them.
void alignlist(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks, FramePlan& plan)
{
    AlignHooks h;
    h.load = hooks.load;
    h.save = hooks.save;
    h.entry_changed = hooks.list_replace;
    h.result_caption = hooks.result_caption;
    h.show_result = hooks.show_result;
    if (hooks.show_result_window)
        h.show_result_window = [&hooks](const Image& reference) {
            hooks.show_result_window();
            if (hooks.show_result) hooks.show_result(reference);
        };
    Autoadjustxypositions1Click(ws, list, h);
    plan.names.clear();
    for (const auto& entry : list)
        if (entrymarked(entry)) plan.names.push_back(entryname(entry));
}

// `stackrun`: one complete run; the loading pass is skipped while the stacks are prepared.
void stackrun(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks, FramePlan& plan,
              bool test4, StackOutcome& out)
{
    if (ws.stop_requested) return;
    StackingSettings& s = ws.stacking;
    s.test4 = test4;
    if (!ws.stack_prepared && s.align && s.align_2x) alignlist(ws, list, hooks, plan);

    ProgressRun progress(ws, "Stacking", int(plan.names.size()));
    ws.last_operation = 1;
    if (!ws.stack_prepared) bilderneu(ws, hooks, plan);
    if (hooks.result_caption) hooks.result_caption(kStackingCaption);
    if (!ws.stack_prepared) {
        loadframes(ws, hooks, plan, progress, out);
        // Only the loading pass reads the top three scores, and the next one starts them
        // afresh: their memory serves the final stages. So does the last frame's when nothing
        // will look at it.
        ws.bmp_top3 = Image();
        if (hooks.single_run) ws.bmp_load = Image();
    }

    const int threads = threadcount(ws);
    blendscales(ws, s.smart_filter, s.filter_setting, threads);
    // A single run blends once (Test 4 blends four times): then only noise suppression still
    // reads a stack, the coarse one, and the memory of the others serves the final stages.
    if (hooks.single_run && !test4)
        for (Image* img : {&ws.bmp_stack_fine, &ws.bmp_stack_mid, &ws.bmp_score_fine, &ws.bmp_score_mid,
                           &ws.bmp_score_coarse, &ws.bmp_depth_fine, &ws.bmp_depth_mid, &ws.bmp_depth_coarse})
            *img = Image();
    const FrameSize frame{ws.bmp_result.width(), ws.bmp_result.height()};
    if (!ws.background_prepared) {
        auto loadLast = [&] {
            auto it = std::find_if(plan.names.rbegin(), plan.names.rend(),
                                   [&plan](const std::string& n) { return !plan.unreadable.count(n); });
            hooks.load(ws, it != plan.names.rend() ? *it : plan.names.back());
            if (ws.bmp_load.width() != frame.width || ws.bmp_load.height() != frame.height)
                refusesize(ws.loaded_file_name, {ws.bmp_load.width(), ws.bmp_load.height()}, frame);
        };
        makebackground(ws, ws.background_mode, s.background_colour, frame, loadLast, threads);
    }
    ws.background_prepared = true;

    const int noise = fieldvalue(s.noise);
    if (textabove(s.noise, "0")) suppressnoise(ws, noise, threads);
    if (s.patches != "0" && textabove(s.noise, "1")) reshapepatches(ws, fieldvalue(s.patches), noise);
    makedepthmap(ws, noise, s.weighted_percent,
                 !hooks.single_run || hooks.keep_depthmap || ws.auto_save_depthmap || hooks.show_overlay, threads);
    show(hooks, ws.bmp_result);

    // The overlay exists only to be looked at; without an image window it is not made.
    if (hooks.show_overlay) {
        ws.bmp_overlay = ws.bmp_result;
        makeoverlay(ws.bmp_overlay, ws.bmp_depthmap);
        hooks.show_overlay(ws.bmp_overlay, kOverlayText);
    }
    ws.stack_prepared = true;

    finishstack(ws, list, hooks, out);
}

// `testfour`: four runs with fixed filter 9, fixed filter 5, Smart with noise suppression 6 and
// Smart with noise suppression 1; the first loads the frames, the others reuse them. The
// settings stay as the last run left them, as if typed into the panel.
void testfour(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks, FramePlan& plan,
              StackOutcome& out)
{
    StackingSettings& s = ws.stacking;
    s.noise = std::string("0");
    s.smart_filter = false;
    s.fixed_filter = std::string("9");
    s.filter_setting = 9;
    s.auto_enhance = false;
    stackrun(ws, list, hooks, plan, true, out);
    ws.progress_count = 0;
    s.fixed_filter = std::string("5");
    s.filter_setting = 5;
    stackrun(ws, list, hooks, plan, true, out);
    ws.progress_count = 0;
    s.smart_filter = true;
    s.noise = std::string("6");
    stackrun(ws, list, hooks, plan, true, out);
    ws.progress_count = 0;
    s.noise = std::string("1");
    stackrun(ws, list, hooks, plan, true, out);
}

}  // namespace

StackOutcome BnGoStackClick(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks)
{
    StackOutcome out;
    FramePlan plan = markedframes(list);
    if (plan.names.size() < 2) return out;
    if (!hooks.load || !hooks.save) throw std::invalid_argument("BnGoStackClick: file access hooks missing");

    ws.stop_requested = false;
    const bool test4 = ws.stacking.test4;
    checksettings(ws.stacking, !ws.stack_prepared);
    if (!ws.stack_prepared) checkframes(ws, hooks, plan, out);

    if (hooks.show_result_window) hooks.show_result_window();
    if (ws.original_name_option || ws.batch_running) {
        const std::string& first = plan.names.front();
        const auto dot = first.rfind('.');
        ws.original_name_part = "_" + (dot == std::string::npos ? first : first.substr(0, dot));
    } else {
        ws.original_name_part.clear();
    }

    if (test4)
        testfour(ws, list, hooks, plan, out);
    else
        stackrun(ws, list, hooks, plan, false, out);

    out.ran = true;
    ws.stacked_count = int(plan.names.size());
    ws.result_ready = true;
    ws.depthmap_ready = !ws.bmp_depthmap.empty();
    return out;
}

}  // namespace veltran
