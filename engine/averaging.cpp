// The averaging pass, the mean picture and the brightness adjustment of a series.
#include "engine/averaging.h"

#include <algorithm>
#include <stdexcept>

#include "engine/brightness.h"
#include "engine/errors.h"
#include "engine/pixgraph.h"
#include "engine/progress.h"
#include "engine/saved_names.h"

namespace veltran {

// The result comes from one pass over the marked frames. checkframes records the files it already
// knows to skip, each readable frame is loaded and merged into the running mean, darkest and
// brightest pictures, and the skipped files are then put back into list order. The mean covers
// only the frames actually merged.
SeriesOutcome average(Workspace& ws, const std::vector<std::string>& list, const StackHooks& hooks,
                      const std::function<void(std::size_t index, Image& frame)>& merged)
{
    SeriesOutcome out;
    FramePlan plan = markedframes(list);
    // With no marked entry the outcome stays default (ran false), before the hooks are checked.
    if (plan.names.empty()) return out;
    if (!hooks.load) throw std::invalid_argument("average: file access hooks missing");
    // These checks run before any frame is read, so their skipped files lead left_out until the
    // sort below.
    out.left_out = checkframes(ws, hooks, plan);

    if (hooks.show_result_window) hooks.show_result_window();
    ProgressRun progress(ws, kAveragingCaption, int(plan.names.size()));
    int count = 0;
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        const std::string& name = plan.names[i];
        // A file that checkframes found unreadable is never loaded.
        if (plan.unreadable.count(name)) continue;
        try {
            hooks.load(ws, name);
        } catch (const UserError& e) {
            out.left_out.push_back({name, readFailure(e)});
            continue;
        }
        checkframesize(plan, name, {ws.bmp_load.width(), ws.bmp_load.height()});
        // count++ passes the number of frames merged so far, so skipped files carry no weight.
        // With A unreadable, B gets 0 and C gets 1.
        minmaxmean(ws.bmp_load, ws.bmp_darkest, ws.bmp_brightest, count++, ws.bmp_mean, ws.threads);
        // The callback runs after the merge, so it may move ws.bmp_load away. i is the frame's
        // place among the marked entries, unreadable ones included.
        if (merged) merged(i, ws.bmp_load);
        if (hooks.show_result) hooks.show_result(ws.bmp_mean);
        // A Stop on the last frame is not reported as stopped, since nothing was cut short.
        if (!progress.step() && i + 1 < plan.names.size()) {
            out.stopped = true;
            break;
        }
    }
    if (count == 0) throw UserError("None of the marked files could be read, so there is nothing to average.");
    // Files passed over are named in list order, those found by their header first or not.
    std::stable_sort(out.left_out.begin(), out.left_out.end(), [&plan](const SkippedFile& a, const SkippedFile& b) {
        const auto at = [&plan](const std::string& n) { return std::find(plan.names.begin(), plan.names.end(), n); };
        return at(a.name) < at(b.name);
    });
    out.ran = true;
    return out;
}

// The change from "asis" to ".bmp" is written into ws and stays for later runs.
std::string meanname(Workspace& ws)
{
    // An output format of "Original" saves the mean as a bitmap.
    if (ws.output_format == "asis") ws.output_format = ".bmp";
    // For example, an empty prefix, "_img1" and ".jpg" give "mean_img1.jpg".
    return ws.file_prefix + "mean" + ws.original_name_part + ws.output_format;
}

SeriesOutcome Averagemarked1Click(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks)
{
    FramePlan plan = markedframes(list);
    if (plan.names.empty()) return {};
    if (!hooks.save) throw std::invalid_argument("Averagemarked1Click: file access hooks missing");
    // This is set before meanname, so the mean's name carries the stem of the first marked file.
    ws.original_name_part = ws.original_name_option ? "_" + namestem(plan.names.front()) : std::string();
    const std::string name = meanname(ws);
    // Every source is checked against the same saved name of the mean, before any frame is read.
    refusereplacingsources(plan, [&](const std::string&) { return savedname(ws, name); });

    ws.last_operation = 8;
    // After a Stop the partial mean is still saved. If average throws, nothing is saved.
    SeriesOutcome out = average(ws, list, hooks);
    hooks.save(ws, ws.bmp_mean, name);
    // The name recorded by the save hook is listed, not `name` itself.
    out.saved.push_back(ws.last_saved_name);
    listresult(list, hooks, out.inserted, 0, ws.last_saved_name);
    if (hooks.show_result) hooks.show_result(ws.bmp_mean);
    if (hooks.result_caption) hooks.result_caption(kResultCaptionPrefix + entryname(list.front()));
    return out;
}

SeriesOutcome Autoadjustbrightness1Click(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks,
                                         std::size_t keepBytes)
{
    SeriesOutcome out;
    FramePlan plan = markedframes(list);
    // Fewer than two marked entries return a default outcome that did not run.
    if (plan.names.size() < 2) return out;
    if (!hooks.load || !hooks.save) throw std::invalid_argument("Autoadjustbrightness1Click: file access hooks missing");

    // An output format of "Original" saves the corrected frames as bitmaps.
    if (ws.output_format == "asis") ws.output_format = ".bmp";
    const auto requested = [&ws](const std::string& name) { return "by" + namestem(name) + ws.output_format; };
    // Every output name is checked before anything is read, so a refusal leaves no file written.
    checkseriesfiles(ws, hooks, plan, [&](const std::string& name) { return savedname(ws, requested(name)); });

    // The mean of a series with a frame missing would set the wrong target: such a frame ends
    // the run before anything is written.
    // The frames read for the mean, kept while they fit, so the correction need not read them
    // again: reading (decoding) is by far the largest cost of the run.
    std::vector<Image> kept(plan.names.size());
    std::size_t keptBytes = 0;
    // Frames are kept while the running total fits; a frame that would overflow is skipped, but a
    // later smaller one may still fit. With 1 GiB and 400 MB frames, the first two are kept and
    // the third is read again.
    const SeriesOutcome mean = average(ws, list, hooks, [&](std::size_t i, Image& frame) {
        const std::size_t bytes = frame.rowBytes() * std::size_t(frame.height());
        if (keptBytes + bytes > keepBytes) return;
        kept[i] = std::move(frame);
        keptBytes += bytes;
    });
    // Any frame left out of the mean aborts the run, before anything is written.
    if (!mean.left_out.empty())
        throw UserError(mean.left_out.front().name + " cannot be read (" + mean.left_out.front().reason +
                        "), so no brightness was corrected.");
    // A Stop during averaging returns stopped with ran false and no file written.
    if (mean.stopped) {
        out.stopped = true;
        return out;
    }
    const int target = brightnessmeasure(ws.bmp_mean);

    // rows[i] is used as the list row of plan.names[i]: the marked rows in list order.
    std::vector<int> rows;
    for (int i = 0; i < int(list.size()); ++i)
        if (entrymarked(list[std::size_t(i)])) rows.push_back(i);
    ProgressRun progress(ws, kBrightnessCaption, int(plan.names.size()));
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        const std::string& name = plan.names[i];
        if (!kept[i].empty()) {
            // A kept frame takes the place of a load, with the size and name fields set as a load
            // sets them.
            ws.bmp_load = std::move(kept[i]);
            ws.load_width = std::uint16_t(ws.bmp_load.width());
            ws.load_height = std::uint16_t(ws.bmp_load.height());
            ws.loaded_file_name = name;
        } else {
            loadseriesframe(ws, hooks, plan, name, !out.saved.empty());
        }
        // A frame measuring 100 against a target of 120 has 20 added to every byte, clamped to
        // 0..255.
        shiftbrightness(ws.bmp_load, target - brightnessmeasure(ws.bmp_load));
        if (hooks.source_metadata) hooks.source_metadata(ws, name);  // each copy carries its frame's data
        hooks.save(ws, ws.bmp_load, requested(name));
        out.saved.push_back(ws.last_saved_name);
        const std::string entry = "[X] " + ws.last_saved_name;
        // The entry is replaced in place and marked, so the corrected series stays selected.
        list[std::size_t(rows[i])] = entry;
        if (hooks.list_replace) hooks.list_replace(rows[i], entry);
        if (!progress.step() && i + 1 < plan.names.size()) {
            out.stopped = true;
            break;
        }
    }
    out.ran = true;
    return out;
}

}  // namespace veltran
