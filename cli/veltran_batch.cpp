// veltran-batch: the operations that turn a series into new files, run headlessly over the
// files named on the command line with the desktop program's own engine, picture input and
// output. `veltran-batch intermediate FILES…` writes the intermediate frames, `veltran-batch
// enhance [steps] FILES…` the enhanced copies, and add-first, background, white-balance,
// divide-first and brightness the corrected copies of a series; `mpo-join` and `mpo-split`
// make and split MPO stereo files, `gif` an animated GIF; crop, frame, scale-bar, text,
// side-by-side and merge edit pictures as the image window does (cli/batch_edit.cpp).
#include <cstdio>
#include <string>
#include <vector>

#include "app/version.h"
#include "cli/batch_edit.h"
#include "cli/batch_options.h"
#include "cli/cli_common.h"
#include "depth3d/animated_gif.h"
#include "depth3d/mpo_split.h"
#include "depth3d/mpo_write.h"
#include "engine/errors.h"
#include "engine/averaging.h"
#include "engine/background.h"
#include "engine/brightness.h"
#include "engine/intermediate.h"
#include "editing/enhance_run.h"
#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/typed_name.h"
#include "engine/workspace.h"

using namespace veltran;

namespace {

// What every operation starts from: the files as a marked list, the workspace writing into
// the output folder in the chosen format, progress on stderr, and the file access.
struct BatchRun {
    explicit BatchRun(const cli::BatchCommandLine& cl)
        : files(cli::takeFiles(cl.files, cl.output_dir)), list(files.list), progress(ws), hooks(cli::fileHooks(files.paths))
    {
        ws.current_folder = files.folder;
        ws.output_format = cl.format;
        ws.strip_metadata = cl.strip_metadata;
        cli::connectProgress(ws, progress);
    }
    // Whatever way the run ends, a source whose camera data could not be read is named once.
    ~BatchRun() { cli::tellMetadataNote("veltran-batch", ws); }
    // The file access with each path printed as its file is written, so a run that ends early
    // has told which.
    StackHooks printing() const
    {
        StackHooks h = hooks;
        h.save = [save = hooks.save](Workspace& w, const Image& image, const std::string& name) {
            save(w, image, name);
            std::printf("%s%s\n", w.current_folder.c_str(), w.last_saved_name.c_str());
            std::fflush(stdout);
        };
        return h;
    }
    cli::CommandFiles files;
    std::vector<std::string> list;
    Workspace ws;
    cli::ProgressDisplay progress;
    StackHooks hooks;
};

int intermediate(const cli::BatchCommandLine& cl)
{
    BatchRun b(cl);
    Workspace& ws = b.ws;
    std::vector<std::string>& list = b.list;
    cli::ProgressDisplay& progress = b.progress;
    const StackHooks printing = b.printing();
    IntermediateOutcome out;
    try {
        out = Insertintermediateimages1Click(ws, list, printing);
    } catch (...) {
        progress.ready();
        throw;
    }
    if (out.stopped)
        throw UserError("stopped after " + std::to_string(out.saved.size()) + " of " + std::to_string(cl.files.size() - 1) +
                        " intermediate frames.");
    return 0;
}

int enhance(const cli::BatchCommandLine& cl)
{
    BatchRun b(cl);
    Workspace& ws = b.ws;
    std::vector<std::string>& list = b.list;
    cli::ProgressDisplay& progress = b.progress;
    const StackHooks& hooks = b.hooks;
    EnhanceRunHooks run;
    run.load = hooks.load;
    run.probe = hooks.probe;
    run.source_metadata = hooks.source_metadata;
    // Each path is printed as its file is written, so a run that ends early has told which.
    run.list_replace = [&ws](int, const std::string& entry) {
        std::printf("%s%s\n", ws.current_folder.c_str(), entryname(entry).c_str());
        std::fflush(stdout);
    };
    EnhanceRunOutcome out;
    try {
        out = enhancemarked(ws, list, cl.enhance, run);
    } catch (...) {
        progress.ready();
        throw;
    }
    if (!cl.histogram.empty() && !ws.bmp_scratch.empty()) {
        writeFileAtomically(cl.histogram, encodePng(drawhistogram(histogram(ws.bmp_scratch))));
        std::printf("%s\n", cl.histogram.c_str());
    }
    if (out.stopped) throw UserError("stopped after " + std::to_string(out.saved.size()) + " of " + std::to_string(cl.files.size()) + " files.");
    if (!out.left_out.empty()) throw UserError(out.message());
    return 0;
}

// add-first, background, white-balance, divide-first and brightness: the corrections of a
// series, each file written printed as it is written.
int correct(const cli::BatchCommandLine& cl)
{
    BatchRun b(cl);
    Workspace& ws = b.ws;
    StackHooks hooks = b.printing();
    CorrectionSettings settings;
    settings.factor = correctionfactor(cl.factor, false);
    if (cl.target) {
        const std::uint32_t c = *cl.target;
        settings.target = {std::uint8_t(c >> 16 & 0xFF), std::uint8_t(c >> 8 & 0xFF), std::uint8_t(c & 0xFF)};
    }
    SeriesOutcome out;
    try {
        switch (cl.operation) {
        case cli::BatchOperation::AddFirst:
            settings.mode = CorrectionMode::AddSubtract;
            out = BnGObgClick(ws, b.list, settings, hooks);
            break;
        case cli::BatchOperation::Background:
            settings.mode = CorrectionMode::Background;
            out = BnGObgClick(ws, b.list, settings, hooks);
            break;
        case cli::BatchOperation::WhiteBalance:
            settings.mode = CorrectionMode::WhiteBalance;
            if (cl.target_auto) {
                // The colour the desktop program proposes from the picture it shows: the first file.
                hooks.load(ws, entryname(b.list.front()));
                settings.target = searchbgcolour(ws.bmp_load);
                std::fprintf(stderr, "veltran-batch: white-balance target %d,%d,%d\n", settings.target.r, settings.target.g,
                             settings.target.b);
            }
            out = BnGObgClick(ws, b.list, settings, hooks);
            break;
        case cli::BatchOperation::DivideFirst: out = Divideby1stimage1Click(ws, b.list, hooks); break;
        default: out = Autoadjustbrightness1Click(ws, b.list, hooks); break;
        }
    } catch (...) {
        b.progress.ready();
        throw;
    }
    if (out.stopped) throw UserError("stopped after " + std::to_string(out.saved.size()) + " files.");
    return 0;
}

int mpoJoin(const cli::BatchCommandLine& cl)
{
    const cli::CommandFiles files = cli::takeFiles(cl.files, cl.output_dir);
    const std::string left = bareName(cl.files[0]), right = bareName(cl.files[1]);
    for (const std::string& n : {left, right})
        if (!mposourcename(n)) throw UserError(n + " is no .jpg file; an MPO file is made of two .jpg files.");
    const std::string name = cl.name.empty() ? mponame(left, right) : cl.name;
    checktypedname(name);
    const std::string out = files.folder + name;
    if (!fusempo(cl.files[0], cl.files[1], out)) throw UserError(kMpoNotWritten);
    std::printf("%s\n", out.c_str());
    return 0;
}

int mpoSplit(const cli::BatchCommandLine& cl)
{
    const std::string& mpo = cl.files.front();
    cli::takeFiles(cl.files, "");
    const int written = splitmpo(mpo);
    if (written == 0) throw UserError(bareName(mpo) + " does not start like a JPEG or MPO file; nothing was written.");
    const std::string stem = mpo.substr(0, mpo.size() >= 4 ? mpo.size() - 4 : 0);
    for (int k = 1; k <= written; ++k) std::printf("%s_mpo%d.jpg\n", stem.c_str(), k);
    if (written == 1) std::fprintf(stderr, "veltran-batch: %s holds one picture only.\n", bareName(mpo).c_str());
    return 0;
}

int gif(const cli::BatchCommandLine& cl)
{
    BatchRun b(cl);
    const std::string name = cl.name.empty() ? "animated.gif" : cl.name;
    AnimatedGifOutcome out;
    try {
        out = makeanimatedgif(b.ws, b.list, name, {cl.delay, cl.back_and_forth}, b.hooks);
    } catch (...) {
        b.progress.ready();
        throw;
    }
    if (out.stopped) throw UserError("stopped; no animated GIF was written.");
    std::printf("%s%s\n", b.ws.current_folder.c_str(), name.c_str());
    std::fflush(stdout);
    if (!out.left_out.empty()) throw UserError(out.message());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return cli::runProgram("veltran-batch", [&args] {
        const cli::BatchCommandLine cl = cli::parseBatchCommandLine(args);
        if (cl.help) {
            std::fputs(cli::kBatchUsage, stdout);
            return 0;
        }
        if (cl.version) {
            std::printf("veltran-batch %s\n", kVersionDate);
            return 0;
        }
        if (cli::isEditOperation(cl.operation)) return cli::runEdit(cl);
        switch (cl.operation) {
        case cli::BatchOperation::Intermediate: return intermediate(cl);
        case cli::BatchOperation::Enhance: return enhance(cl);
        case cli::BatchOperation::MpoJoin: return mpoJoin(cl);
        case cli::BatchOperation::MpoSplit: return mpoSplit(cl);
        case cli::BatchOperation::Gif: return gif(cl);
        default: return correct(cl);
        }
    });
}
