// Intermediate images: the sharpened mean of two neighbouring frames, its name, and the run
// over the marked entries of the list.
#include "engine/intermediate.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/errors.h"
#include "engine/pixgraph.h"
#include "engine/progress.h"
#include "engine/saved_names.h"
#include "engine/series_frames.h"

namespace veltran {

namespace {

// Every byte of `mean`: (mean + other + 1) >> 1.
void averageinto(Image& mean, const Image& other)
{
    const std::size_t n = mean.rowBytes();
    for (int y = 0; y < mean.height(); ++y) {
        std::uint8_t* __restrict m = mean.row(y);
        const std::uint8_t* __restrict o = other.row(y);
        for (std::size_t i = 0; i < n; ++i) m[i] = std::uint8_t((m[i] + o[i] + 1) >> 1);
    }
}

// The frame sharpened in place with radius 1 and 50 %, as each parent enters a mean.
Image sharpenedcopy(const Image& frame)
{
    Image s = frame;
    sharpen(s, s, 1, 50);
    return s;
}

bool fileexists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

Image intermediateframe(const Image& lower, const Image& upper)
{
    if (lower.width() != upper.width() || lower.height() != upper.height() || lower.format() != upper.format())
        throw std::invalid_argument("intermediateframe: frames of different shape");
    Image mean = sharpenedcopy(lower);
    averageinto(mean, sharpenedcopy(upper));
    return mean;
}

std::string intermediatename(const std::string& source)
{
    const auto dot = source.rfind('.');
    if (dot == std::string::npos) return source + "i";
    return source.substr(0, dot) + "i" + source.substr(dot);
}

IntermediateOutcome Insertintermediateimages1Click(Workspace& ws, std::vector<std::string>& list,
                                                   const StackHooks& hooks)
{
    IntermediateOutcome out;
    FramePlan plan = markedframes(list);
    int marked = int(plan.names.size());
    if (marked <= 1) return out;
    if (!hooks.load || !hooks.save) throw std::invalid_argument("Insertintermediateimages1Click: file access hooks missing");

    // Sizes and readable headers are checked before a file is written.
    const std::vector<SkippedFile> unreadable = checkframes(ws, hooks, plan);
    if (!unreadable.empty())
        throw UserError(unreadable.front().name + " cannot be read (" + unreadable.front().reason +
                        "), so no intermediate images were made.");

    ProgressRun progress(ws, kInsertingCaption, marked);
    ws.stop_requested = false;
    auto load = [&](const std::string& name) {
        try {
            hooks.load(ws, name);
        } catch (const UserError& e) {
            std::string why = e.what();
            if (!out.saved.empty()) why += " The intermediate images written before it stay in the list.";
            throw UserError(why);
        }
        checkframesize(plan, name, {ws.bmp_load.width(), ws.bmp_load.height()});
    };

    std::size_t p = 0;
    while (!entrymarked(list[p])) ++p;
    std::string a = entryname(list[p]);
    load(a);
    // Each frame enters one mean as the lower and one as the upper parent, sharpened the same
    // way from its unchanged bytes both times: it is sharpened once and kept for the next pair.
    Image lower = sharpenedcopy(ws.bmp_load);
    for (int i = 1; i < marked; i += 2) {
        while (!entrymarked(list[p + std::size_t(i)])) ++p;
        const std::string b = entryname(list[p + std::size_t(i)]);
        load(b);
        Image upper = sharpenedcopy(ws.bmp_load);
        Image mean = std::move(lower);
        averageinto(mean, upper);
        lower = std::move(upper);

        std::string name = intermediatename(a);
        while (fileexists(ws.current_folder + name) || fileexists(ws.current_folder + savedname(ws, name)))
            name = intermediatename(name);
        // The frame is named after the upper of the two and carries its camera data.
        if (hooks.source_metadata) hooks.source_metadata(ws, a);
        hooks.save(ws, mean, name);
        out.saved.push_back(ws.last_saved_name);
        const std::string entry = "[X] " + ws.last_saved_name;
        const int position = int(p) + i;
        list.insert(list.begin() + position, entry);
        out.inserted.push_back({position, entry});
        if (hooks.list_insert) hooks.list_insert(position, entry);
        ++marked;
        a = b;
        progress.step();
        if (ws.stop_requested && i + 2 < marked) {
            out.stopped = true;
            break;
        }
    }
    out.ran = true;
    return out;
}

}  // namespace veltran
