// veltran-stack: the headless stacker. It runs the desktop program's own stacking run
// (BnGoStackClick) over files named on the command line, reading and writing them with the
// program's own picture input and output, can align them alone as "Auto-align positions &&
// resize" does, and can write the built-in sample series.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/io/imagefiles.h"
#include "app/version.h"
#include "cli/cli_common.h"
#include "cli/stack_options.h"
#include "cli/stack_subfolders.h"
#include "depth3d/depth_utilities.h"
#include "depth3d/view3d.h"
#include "engine/align.h"
#include "engine/averaging.h"
#include "engine/colour_stacking.h"
#include "engine/errors.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

namespace fs = std::filesystem;
using namespace veltran;
using cli::withDelimiter;

namespace {

// The results were written, but files named on the command line are missing from them.
constexpr int kExitLeftOut = 3;

int makeSample(const cli::SampleRequest& req)
{
    std::error_code ec;
    fs::create_directories(req.folder, ec);
    if (!fs::is_directory(req.folder)) throw UserError("The folder " + req.folder + " cannot be created.");
    SampleSeriesSettings set;
    set.width = req.width;
    set.height = req.height;
    set.frames = req.frames;
    const SampleScene scene = rendersamplescene(set);
    const std::string folder = withDelimiter(req.folder);
    for (int i = 0; i < req.frames; ++i) {
        const std::string path = folder + sampleframename(i);
        writeFileAtomically(path, encodeJpeg(sampleframe(scene, i), JpegSettings{req.quality}));
        std::printf("%s\n", path.c_str());
    }
    if (req.depth_truth) {
        const std::string path = folder + "sample_depth.png";
        writeFileAtomically(path, encodePng(sampledepth(scene)));
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

// --align-only: the desktop program's "Auto-align positions && resize" over the files, writing
// the aligned xy copies into the output folder.
int alignFiles(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks)
{
    AlignHooks align;
    align.load = hooks.load;
    align.save = hooks.save;
    align.source_metadata = hooks.source_metadata;
    AlignOutcome out;
    try {
        out = Autoadjustxypositions1Click(ws, list, align);
    } catch (...) {
        if (ws.host.progress_ready) ws.host.progress_ready();
        throw;
    }
    for (const auto& name : out.saved) std::printf("%s%s\n", ws.current_folder.c_str(), name.c_str());
    std::fflush(stdout);
    if (out.stopped)
        std::fprintf(stderr, "veltran-stack: stopped after %zu of %zu files; the others were not aligned.\n",
                     out.aligned.size() + 1, list.size());
    // Files left unaligned are named; they were written, so only files left out change the status.
    if (!out.message().empty()) std::fprintf(stderr, "veltran-stack: %s\n", out.message().c_str());
    return out.left_out.empty() ? 0 : kExitLeftOut;
}

// --method average: "Average marked images" over the files.
int averageFiles(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks)
{
    SeriesOutcome out;
    try {
        out = Averagemarked1Click(ws, list, hooks);
    } catch (...) {
        if (ws.host.progress_ready) ws.host.progress_ready();
        throw;
    }
    for (const auto& name : out.saved) std::printf("%s%s\n", ws.current_folder.c_str(), name.c_str());
    std::fflush(stdout);
    if (out.stopped) std::fprintf(stderr, "veltran-stack: stopped; the mean holds the files read until then.\n");
    cli::tellMetadataNote("veltran-stack", ws);
    if (out.left_out.empty()) return 0;
    std::fprintf(stderr, "veltran-stack: %s\n", out.message().c_str());
    return kExitLeftOut;
}

// --view3d: the 3D dialog's Go on the stack just made (a hologram reads the files again).
// True when the hologram left files out.
bool viewFiles(Workspace& ws, View3DSettings settings, std::vector<std::string>& list,
               const std::map<std::string, std::string>& paths)
{
    View3DHooks hooks;
    const auto pathOf = [&ws, &paths](const std::string& name) {
        const auto it = paths.find(name);
        return it != paths.end() ? it->second : ws.current_folder + name;
    };
    readframesfrom(hooks, pathOf);
    View3DOutcome out;
    try {
        out = BnGo3DClick(ws, settings, list, hooks);
    } catch (...) {
        if (ws.host.progress_ready) ws.host.progress_ready();
        throw;
    }
    if (!out.message.empty()) throw UserError(out.message + ".");
    for (const auto& name : out.layers) std::printf("%s%s\n", ws.current_folder.c_str(), name.c_str());
    for (const auto& name : out.saved) std::printf("%s%s\n", ws.current_folder.c_str(), name.c_str());
    std::fflush(stdout);
    if (out.stopped) std::fprintf(stderr, "veltran-stack: stopped after %d 3D views.\n", out.rounds);
    if (!out.left_out.empty()) std::fprintf(stderr, "veltran-stack: %s\n", out.leftOutMessage().c_str());
    return !out.left_out.empty();
}

int stackFiles(const cli::CommandLine& cl)
{
    // The list holds bare names; each is read from wherever the command line found it.
    const cli::CommandFiles files = cli::takeFiles(cl.files, cl.output_dir);
    std::vector<std::string> list = files.list;
    const std::string& folder = files.folder;

    Workspace ws;
    cli::applySettings(ws, cl);
    ws.current_folder = folder;
    ws.marked_count = std::uint16_t(std::min<std::size_t>(list.size(), 65535));
    ws.output_format = cl.format == "asis" ? cli::formatFromFirstFile(entryname(list.front())) : cl.format;

    cli::ProgressDisplay progress{ws};
    progress.quiet = cl.quiet;
    cli::connectProgress(ws, progress);
    StackHooks hooks = cli::fileHooks(files.paths);
    // --flip-depth: everything that reads the depth (its file, the 3D views) sees it flipped.
    if (cl.flip_depth)
        hooks.depth_final = [](Workspace& w) { flipdepth(w.bmp_depthindex, w.bmp_depthmap, w.depth_colours); };

    if (cl.decode_only) {
        // The stacker's own reading of the frames, for comparing stacking time with decoding.
        for (const auto& entry : list) hooks.load(ws, entryname(entry));
        return 0;
    }

    if (cl.align_only) return alignFiles(ws, list, hooks);
    if (cl.average) return averageFiles(ws, list, hooks);
    // With --align 2x the run first writes the aligned copies it then stacks.
    hooks.list_replace = [&ws](int, const std::string& entry) {
        std::printf("%s%s\n", ws.current_folder.c_str(), entryname(entry).c_str());
    };
    // One run, nothing shown: the run may leave out what only a display or a re-run would use.
    hooks.single_run = true;
    hooks.keep_depthmap = cl.view3d.has_value() || cl.depth_grey;

    StackOutcome out;
    try {
        out = cl.colour ? BnColorStartClick(ws, list, hooks) : BnGoStackClick(ws, list, hooks);
    } catch (...) {
        progress.ready();
        throw;
    }
    for (const auto& step : out.step_files) std::printf("%s\n", step.c_str());
    for (const auto& name : out.saved) std::printf("%s%s\n", ws.current_folder.c_str(), name.c_str());
    if (cl.depth_grey) std::printf("%s\n", Setdepthmaptogreyscale1Click(ws, list).path.c_str());
    std::fflush(stdout);
    if (out.stopped)
        std::fprintf(stderr, "veltran-stack: stopped after %d of %zu frames; the result holds those.\n", out.frames_merged,
                     cl.files.size());
    bool viewLeftOut = false;
    if (!out.stopped && cl.view3d) viewLeftOut = viewFiles(ws, *cl.view3d, list, files.paths);
    cli::tellMetadataNote("veltran-stack", ws);
    if (!out.message().empty()) std::fprintf(stderr, "veltran-stack: %s\n", out.message().c_str());
    return out.left_out.empty() && !viewLeftOut ? 0 : kExitLeftOut;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return cli::runProgram("veltran-stack", [&args] {
        const cli::CommandLine cl = cli::parseCommandLine(args);
        if (cl.help) {
            std::fputs(cli::kUsage, stdout);
            return 0;
        }
        if (cl.version) {
            std::printf("veltran-stack %s\n", kVersionDate);
            return 0;
        }
        if (!cl.subfolders.empty()) return cli::stackSubfolders(cl, args);
        return cl.sample ? makeSample(*cl.sample) : stackFiles(cl);
    });
}
