// The enhancement of all marked files, with the checks every series operation makes first.
#include "editing/enhance_run.h"

#include <algorithm>

#include "app/io/imagefiles.h"
#include "engine/errors.h"
#include "engine/progress.h"
#include "engine/series_frames.h"

namespace veltran {

std::string EnhanceRunOutcome::message() const
{
    if (left_out.empty()) return {};
    std::string names;
    // Joins the names with commas; singular or plural wording follows the count.
    for (std::size_t i = 0; i < left_out.size(); ++i) names += (i ? ", " : "") + left_out[i];
    return left_out.size() == 1 ? names + " could not be read and was left out."
                                : names + " could not be read and were left out.";
}

EnhanceRunOutcome enhancemarked(Workspace& ws, std::vector<std::string>& list, const EnhanceSettings& settings,
                                const EnhanceRunHooks& hooks)
{
    EnhanceRunOutcome out;
    std::vector<int> marked;
    for (int i = 0; i < int(list.size()); ++i)
        if (entrymarked(list[std::size_t(i)])) marked.push_back(i);
    // With nothing marked, the empty outcome returns before any check or progress.
    if (marked.empty()) return out;

    // Before anything is written: no copy in place of a marked source, one size for all.
    FramePlan plan = markedframes(list);
    // Refuses before anything is written if a name "enh" + source would replace a marked source.
    refusereplacingsources(plan, [&ws](const std::string& name) { return savedname(ws, "enh" + name); });
    StackHooks probing;
    probing.probe = hooks.probe;
    // Only the probe hook is passed, so frames are checked for a common size without being loaded
    // here.
    checkframes(ws, probing, plan);

    ProgressRun progress(ws, "Enhancing", int(marked.size()));
    ws.stack_prepared = false;
    // The zoom is restored before each file, so every file's chain starts from the same zoom even
    // if loading changes it.
    const double zoom = ws.image_zoom;
    for (int i : marked) {
        if (ws.stop_requested) {
            out.stopped = true;
            break;
        }
        const std::string name = entryname(list[std::size_t(i)]);
        ws.image_zoom = zoom;
        // Files the plan already found unreadable are not loaded; a UserError while loading also
        // leaves the file out, and other exceptions pass through.
        bool read = !plan.unreadable.count(name);
        if (read) {
            try {
                hooks.load(ws, name);
            } catch (const UserError&) {
                read = false;
            }
        }
        if (!read) {
            out.left_out.push_back(name);
            // A left-out file still counts as a progress step.
            progress.step();
            continue;
        }
        // A file whose header did not tell its size is checked once decoded.
        checkframesize(plan, name, {ws.bmp_load.width(), ws.bmp_load.height()});
        if (hooks.show_source) hooks.show_source(ws.bmp_load, name);
        EnhanceOutcome enhanced = enhancechain(ws.bmp_load, settings, ws.decimal_comma, ws.image_zoom);
        ws.bmp_scratch = std::move(enhanced.picture);
        if (hooks.source_metadata) hooks.source_metadata(ws, name);
        savejpg(ws, ws.bmp_scratch, "enh" + name);
        out.saved.push_back(ws.last_saved_name);
        const std::string entry = "[X] " + ws.last_saved_name;
        // The list entry now points at the saved output, marked, in place of the source.
        list[std::size_t(i)] = entry;
        if (hooks.list_replace) hooks.list_replace(i, entry);
        if (hooks.show_result) {
            // The picture was moved into bmp_scratch, so a copy is put back for the result hook.
            enhanced.picture = ws.bmp_scratch;
            hooks.show_result(enhanced);
        }
        if (!progress.step()) {
            // Cancelling counts as stopped only if marked files remained after this one.
            out.stopped = i != marked.back();
            break;
        }
    }
    return out;
}

}  // namespace veltran
