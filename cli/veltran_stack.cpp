// veltran-stack: the headless stacker. It runs the desktop program's own stacking run
// (BnGoStackClick) over files named on the command line, reading and writing them with the
// program's own picture input and output, can align them alone as "Auto-align positions &&
// resize" does, and can write the built-in sample series.
#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/io/imagefiles.h"
#include "app/version.h"
#include "cli/stack_options.h"
#include "depth3d/view3d.h"
#include "engine/align.h"
#include "engine/errors.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

namespace fs = std::filesystem;
using namespace veltran;

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int)
{
    interrupted = 1;
    std::signal(SIGINT, SIG_DFL);  // a second Ctrl+C ends the program at once
}

std::string withDelimiter(std::string folder)
{
    if (folder.empty()) folder.push_back('.');
    if (folder.back() != '/') folder.push_back('/');
    return folder;
}

// Progress on stderr: a bar on a terminal, otherwise one line per frame.
struct ProgressDisplay {
    const Workspace& ws;
    bool terminal = isatty(STDERR_FILENO) != 0;
    int done = 0;
    bool open = false;

    void start()
    {
        done = 0;
        draw();
    }
    void step()
    {
        ++done;
        draw();
    }
    void ready()
    {
        if (terminal && open) std::fputc('\n', stderr);
        open = false;
    }
    void draw()
    {
        const int total = std::max<int>(1, ws.progress_total);
        if (terminal) {
            const int width = 30, filled = std::min(width, done * width / total);
            std::fprintf(stderr, "\r%s [%s%s] %d/%d", ws.progress_caption.c_str(), std::string(std::size_t(filled), '#').c_str(),
                         std::string(std::size_t(width - filled), '-').c_str(), done, total);
            open = true;
        } else if (done > 0) {
            std::fprintf(stderr, "%s %d/%d\n", ws.progress_caption.c_str(), done, total);
        }
        std::fflush(stderr);
    }
};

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
    if (!out.left_out.empty()) {
        std::fprintf(stderr, "veltran-stack: %s\n", out.message().c_str());
        return 1;
    }
    return 0;
}

// --view3d: the 3D dialog's Go on the stack just made (a hologram reads the files again).
void viewFiles(Workspace& ws, View3DSettings settings, std::vector<std::string>& list,
               const std::map<std::string, std::string>& paths)
{
    View3DHooks hooks;
    const auto pathOf = [&ws, &paths](const std::string& name) {
        const auto it = paths.find(name);
        return it != paths.end() ? it->second : ws.current_folder + name;
    };
    hooks.read_frame = [pathOf](const std::string& name) {
        if (!decodesByExtension(name)) throw UserError(name + " cannot be read: it is not a picture file.");
        return decodePictureFile(pathOf(name));
    };
    hooks.frame_size = [pathOf](const std::string& name) -> std::optional<std::pair<int, int>> {
        const auto s = framesizefromheader(pathOf(name));
        if (!s) return std::nullopt;
        return std::make_pair(s->width, s->height);
    };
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
    if (!out.left_out.empty()) {
        std::string names;
        for (const auto& n : out.left_out) names += (names.empty() ? "" : ", ") + n;
        std::fprintf(stderr, "veltran-stack: %s could not be read and %s left out of the hologram.\n", names.c_str(),
                     out.left_out.size() == 1 ? "was" : "were");
    }
}

int stackFiles(const cli::CommandLine& cl)
{
    // The list holds bare names; each is read from wherever the command line found it.
    std::map<std::string, std::string> paths;
    std::vector<std::string> list;
    for (const auto& file : cl.files) {
        std::error_code ec;
        if (!fs::exists(file, ec)) throw UserError(file + " does not exist.");
        if (!fs::is_regular_file(file, ec)) throw UserError(file + " is not a picture file.");
        const std::string name = bareName(file);
        if (!paths.emplace(name, file).second)
            throw cli::UsageError("two of the files are named " + name + "; the list holds one file of a name");
        list.push_back("[X] " + name);
    }
    std::string folder = cl.output_dir;
    if (folder.empty()) folder = fs::path(cl.files.front()).parent_path().string();
    folder = withDelimiter(folder);
    if (!fs::is_directory(folder)) throw UserError("The output folder " + folder + " does not exist.");
    if (access(folder.c_str(), W_OK) != 0) throw UserError("The output folder " + folder + " cannot be written to.");

    Workspace ws;
    ws.current_folder = folder;
    ws.marked_count = std::uint16_t(std::min<std::size_t>(list.size(), 65535));
    ws.output_format = cl.format == "asis" ? cli::formatFromFirstFile(entryname(list.front())) : cl.format;
    ws.stacking = cl.stacking;
    ws.background_mode = cl.background;
    ws.slow_fine = cl.slow;
    ws.auto_save_depthmap = cl.depthmap;
    ws.export_steps = cl.export_steps;
    ws.time_stamp_names = cl.timestamp;
    ws.original_name_option = cl.original_name;
    ws.file_prefix = cl.prefix;
    ws.resize_during_alignment = !cl.no_resize;
    ws.correct_rotation = cl.rotation;

    ProgressDisplay progress{ws};
    ws.host.progress_start = [&] { progress.start(); };
    ws.host.progress_ready = [&] { progress.ready(); };
    ws.host.process_events = [&] {
        progress.step();
        if (interrupted) ws.stop_requested = true;
    };
    std::signal(SIGINT, onInterrupt);

    StackHooks hooks;
    hooks.load = [&paths](Workspace& w, const std::string& name) {
        if (!decodesByExtension(name)) throw UserError(name + " cannot be read: it is not a picture file.");
        // loadimage reads from the current folder; the files named on the command line may lie
        // elsewhere (files the run wrote itself, the aligned copies, lie in the current folder).
        const auto it = paths.find(name);
        if (it == paths.end()) return loadimage(w, name);
        const std::string keep = w.current_folder;
        w.current_folder = withDelimiter(fs::path(it->second).parent_path().string());
        try {
            loadimage(w, name);
        } catch (...) {
            w.current_folder = keep;
            throw;
        }
        w.current_folder = keep;
    };
    hooks.probe = [&paths](Workspace& w, const std::string& name) {
        const auto it = paths.find(name);
        return framesizefromheader(it != paths.end() ? it->second : w.current_folder + name);
    };
    hooks.save = [](Workspace& w, const Image& image, const std::string& name) { savejpg(w, image, name); };
    hooks.write_bitmap = [](const Image& image, const std::string& path) { writeFileAtomically(path, encodeBmp(image)); };

    if (cl.decode_only) {
        // The stacker's own reading of the frames, for comparing stacking time with decoding.
        for (const auto& entry : list) hooks.load(ws, entryname(entry));
        return 0;
    }

    if (cl.align_only) return alignFiles(ws, list, hooks);
    // With --align 2x the run first writes the aligned copies it then stacks.
    hooks.list_replace = [&ws](int, const std::string& entry) {
        std::printf("%s%s\n", ws.current_folder.c_str(), entryname(entry).c_str());
    };
    // One run, nothing shown: the run may leave out what only a display or a re-run would use.
    hooks.single_run = true;
    hooks.keep_depthmap = cl.view3d.has_value();
    ws.anaglyph_mode = cl.anaglyph;

    StackOutcome out;
    try {
        out = BnGoStackClick(ws, list, hooks);
    } catch (...) {
        progress.ready();
        throw;
    }
    for (const auto& step : out.step_files) std::printf("%s\n", step.c_str());
    for (const auto& name : out.saved) std::printf("%s%s\n", ws.current_folder.c_str(), name.c_str());
    std::fflush(stdout);
    if (out.stopped)
        std::fprintf(stderr, "veltran-stack: stopped after %d of %zu frames; the result holds those.\n", out.frames_merged,
                     cl.files.size());
    else if (cl.view3d)
        viewFiles(ws, *cl.view3d, list, paths);
    if (!out.left_out.empty()) {
        std::fprintf(stderr, "veltran-stack: %s\n", out.message().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every frame replaces pictures of the same size; keeping freed blocks in the heap lets
    // the next frame reuse them instead of mapping and clearing fresh pages each time.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const std::vector<std::string> args(argv + 1, argv + argc);
    cli::CommandLine cl;
    try {
        cl = cli::parseCommandLine(args);
        if (cl.help) {
            std::fputs(cli::kUsage, stdout);
            return 0;
        }
        if (cl.version) {
            std::printf("veltran-stack %s\n", kVersionDate);
            return 0;
        }
        return cl.sample ? makeSample(*cl.sample) : stackFiles(cl);
    } catch (const cli::UsageError& e) {
        std::fprintf(stderr, "veltran-stack: %s\n", e.what());
        return 2;
    } catch (const UserError& e) {
        std::fprintf(stderr, "veltran-stack: %s\n", e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "veltran-stack: there is not enough memory for frames of this size.\n");
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veltran-stack: %s\n", e.what());
        return 1;
    }
}
