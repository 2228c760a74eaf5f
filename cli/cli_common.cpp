// The shared parts of the headless programs: files, output folder, progress, stop, exit codes.
#include "cli/cli_common.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/io/imagefiles.h"
#include "engine/errors.h"

namespace fs = std::filesystem;

namespace veltran::cli {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int)
{
    interrupted = 1;
    std::signal(SIGINT, SIG_DFL);  // a second Ctrl+C ends the program at once
}

}  // namespace

std::string withDelimiter(std::string folder)
{
    if (folder.empty()) folder.push_back('.');
    if (folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string formatOption(const std::string& f)
{
    if (f == "asis") return "asis";
    if (f == "bmp" || f == "jpg" || f == "png" || f == "gif") return "." + f;
    throw UsageError("--format is asis, bmp, jpg, png or gif, not \"" + f + "\"");
}

CommandFiles takeFiles(const std::vector<std::string>& files, const std::string& outputDir)
{
    CommandFiles cf;
    for (const auto& file : files) {
        std::error_code ec;
        if (!fs::exists(file, ec)) throw UserError(file + " does not exist.");
        if (!fs::is_regular_file(file, ec)) throw UserError(file + " is not a picture file.");
        const std::string name = bareName(file);
        if (!cf.paths.emplace(name, file).second)
            throw UsageError("two of the files are named " + name + "; the list holds one file of a name");
        cf.list.push_back("[X] " + name);
    }
    std::string folder = outputDir;
    if (folder.empty()) folder = fs::path(files.front()).parent_path().string();
    folder = withDelimiter(folder);
    if (!fs::is_directory(folder)) throw UserError("The output folder " + folder + " does not exist.");
    if (access(folder.c_str(), W_OK) != 0) throw UserError("The output folder " + folder + " cannot be written to.");
    cf.folder = folder;
    return cf;
}

StackHooks fileHooks(const std::map<std::string, std::string>& paths)
{
    StackHooks hooks;
    // The frame a load replaces lends its memory to the next one.
    auto spare = std::make_shared<Image>();
    hooks.load = [&paths, spare](Workspace& w, const std::string& name) {
        if (!decodesByExtension(name)) throw UnreadableFile(name, "it is not a picture file");
        // loadimage reads from the current folder; the files named on the command line may lie
        // elsewhere (files the run wrote itself, the aligned copies, lie in the current folder).
        const auto it = paths.find(name);
        if (it == paths.end()) return loadimage(w, name, spare.get());
        const std::string keep = w.current_folder;
        w.current_folder = withDelimiter(fs::path(it->second).parent_path().string());
        try {
            loadimage(w, name, spare.get());
        } catch (...) {
            w.current_folder = keep;
            throw;
        }
        w.current_folder = keep;
    };
    // The same reading apart from the workspace, for the frame read ahead on a worker thread;
    // the names and paths stay as they are during the run.
    hooks.read = [&paths](const std::string& folder, const std::string& name) {
        if (!decodesByExtension(name)) throw UserError(name + " cannot be read: it is not a picture file.");
        const auto it = paths.find(name);
        return decodePictureFile(it != paths.end() ? it->second : folder + name);
    };
    hooks.probe = [&paths](Workspace& w, const std::string& name) {
        const auto it = paths.find(name);
        return framesizefromheader(it != paths.end() ? it->second : w.current_folder + name);
    };
    hooks.source_metadata = [&paths](Workspace& w, const std::string& name) {
        const auto it = paths.find(name);
        takesourcemetadata(w, it != paths.end() ? it->second : w.current_folder + name);
    };
    hooks.save = [](Workspace& w, const Image& image, const std::string& name) { savejpg(w, image, name); };
    hooks.write_bitmap = [](const Image& image, const std::string& path) { writeFileAtomically(path, encodeBmp(image)); };
    return hooks;
}

ProgressDisplay::ProgressDisplay(const Workspace& w) : ws(w), terminal(isatty(STDERR_FILENO) != 0) {}

void ProgressDisplay::start()
{
    done = 0;
    draw();
}

void ProgressDisplay::step()
{
    ++done;
    draw();
}

void ProgressDisplay::ready()
{
    if (terminal && open) std::fputc('\n', stderr);
    open = false;
}

void ProgressDisplay::draw()
{
    if (quiet) return;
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

void connectProgress(Workspace& ws, ProgressDisplay& progress)
{
    ws.host.progress_start = [&progress] { progress.start(); };
    ws.host.progress_ready = [&progress] { progress.ready(); };
    ws.host.process_events = [&ws, &progress] {
        progress.step();
        if (interrupted) ws.stop_requested = true;
    };
    std::signal(SIGINT, onInterrupt);
}

bool interruptRequested() { return interrupted != 0; }

void tellMetadataNote(const char* program, Workspace& ws)
{
    const std::string note = metadatanote(ws);
    if (!note.empty()) std::fprintf(stderr, "%s: %s\n", program, note.c_str());
}

int runProgram(const char* program, const std::function<int()>& body)
{
    // Every frame replaces pictures of the same size; keeping freed blocks in the heap lets
    // the next frame reuse them instead of mapping and clearing fresh pages each time.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // One heap for every thread: a frame decoded ahead on the worker thread would otherwise come
    // from a heap of the worker's own, which maps frames of more than 64 MB afresh each time
    // (and unmaps them when they are freed), so every frame's pages would be faulted in anew.
    mallopt(M_ARENA_MAX, 1);
    try {
        return body();
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 2;
    } catch (const UserError& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: there is not enough memory for frames of this size.\n", program);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
}

}  // namespace veltran::cli
