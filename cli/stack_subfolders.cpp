// The subfolder batch of veltran-stack. Sequentially it is the desktop program's batch with
// files instead of windows; with --jobs it starts one process per subfolder (the same program
// with --only), so runs never share memory, and gathers what they wrote and told.
#include "cli/stack_subfolders.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "app/io/folder_listing.h"
#include "app/io/imagefiles.h"
#include "cli/cli_common.h"
#include "depth3d/depth_utilities.h"
#include "engine/errors.h"
#include "engine/stacking.h"
#include "engine/subfolder_batch.h"

// The process environment, handed unchanged to each subfolder process that posix_spawn starts.
extern char** environ;

namespace fs = std::filesystem;

namespace veltran::cli {

namespace {

// Exit code when at least one subfolder was left out and none was passed over; runJobs reads the
// same value back from a child's exit status.
constexpr int kExitLeftOut = 3;
// Exit code when at least one subfolder was passed over; report prefers it to kExitLeftOut.
constexpr int kExitPassedOver = 4;
// Prefix of every message on stderr, and argv[0] of each child process.
constexpr const char* kProgram = "veltran-stack";

// The folder UPPER, checked, with its delimiter; the results are written into it.
std::string upperFolder(const std::string& given, bool writing)
{
    const std::string folder = withDelimiter(given);
    if (!fs::is_directory(folder)) throw UserError("The folder " + given + " does not exist.");
    // Write access is checked only when results will be written, so --list works on a folder that
    // cannot be written to.
    if (writing && ::access(folder.c_str(), W_OK) != 0) throw UserError("The folder " + given + " cannot be written to.");
    return folder;
}

// The batch list of the folder, every subfolder marked, or only NAME.
std::vector<std::string> batchEntries(const CommandLine& cl, const std::string& folder)
{
    // All subfolders come back marked; with --only each entry whose name differs has its mark
    // flipped, so only NAME stays marked and the rest of the list keeps its order.
    std::vector<std::string> entries = subfolderentries(subfoldernames(folder));
    if (!cl.only) return entries;
    bool found = false;
    for (auto& e : entries) {
        const bool it = subfoldername(e) == *cl.only;
        found = found || it;
        if (!it) e = flipfoldermark(e);
    }
    // A name matching no subfolder is a user error, raised before anything is stacked.
    if (!found) throw UserError(cl.subfolders + " has no subfolder " + *cl.only + " to stack.");
    return entries;
}

// The whole batch (or its one subfolder) in this process.
BatchOutcome runHere(const CommandLine& cl, const std::string& folder, const std::vector<std::string>& entries)
{
    // A fresh Workspace per call, filled from the command line, so nothing carries over from an
    // earlier run.
    Workspace ws;
    applySettings(ws, cl);
    ws.current_folder = folder;
    ProgressDisplay progress{ws};
    progress.quiet = cl.quiet;
    connectProgress(ws, progress);

    const std::map<std::string, std::string> noPaths;  // every frame lies in the current folder
    StackHooks stack = fileHooks(noPaths);
    stack.single_run = true;
    // With --flip-depth the depth index, map and colours are flipped once the stack's depth is
    // final.
    if (cl.flip_depth)
        stack.depth_final = [](Workspace& w) { flipdepth(w.bmp_depthindex, w.bmp_depthmap, w.depth_colours); };
    // Each entry replaced in the list is printed as a full path: current folder plus entry name.
    stack.list_replace = [&ws](int, const std::string& entry) {
        std::printf("%s%s\n", ws.current_folder.c_str(), entryname(entry).c_str());
    };

    std::vector<std::string> list;
    BatchHooks hooks;
    hooks.clear = [&list](Workspace&) { list.clear(); };
    // Called once per subfolder by stackfolders: every picture becomes a marked "[X] " entry, and
    // the count is clamped to 65535 because marked_count is 16 bits.
    hooks.fill = [&list, &cl](Workspace& w) {
        const std::vector<std::string> names = subfolderpictures(w.current_folder);
        for (const auto& n : names) list.push_back("[X] " + n);
        w.marked_count = std::uint16_t(std::min<std::size_t>(names.size(), 65535));
        // Each subfolder takes its format from its own first file, so a subfolder stacked alone
        // is named as in the whole batch.
        if (!names.empty()) w.output_format = cl.format == "asis" ? formatFromFirstFile(names.front()) : cl.format;
    };
    // Closes the progress display before an exception leaves, then prints each exported step file
    // and each saved result with its folder, flushing so a parent process reading the output file
    // gets it whole.
    hooks.stack = [&list, &stack, &progress](Workspace& w) {
        StackOutcome out;
        try {
            out = BnGoStackClick(w, list, stack);
        } catch (...) {
            progress.ready();
            throw;
        }
        for (const auto& step : out.step_files) std::printf("%s\n", step.c_str());
        for (const auto& name : out.saved) std::printf("%s%s\n", w.current_folder.c_str(), name.c_str());
        std::fflush(stdout);
        return out;
    };
    return stackfolders(ws, entries, hooks);
}

int report(const BatchOutcome& out)
{
    if (out.stopped) std::fprintf(stderr, "%s: stopped; the subfolders after the one being stacked were not stacked.\n", kProgram);
    const std::string message = out.message();
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    // Passed-over beats left-out: one skipped and two left out give 4, only left-out ones give 3,
    // neither gives 0.
    return !out.skipped.empty() ? kExitPassedOver : !out.left_out.empty() ? kExitLeftOut : 0;
}

// --only: the one subfolder's messages carry its name, so the log of a job runner tells them apart.
int reportOne(const std::string& name, const BatchOutcome& out)
{
    for (const auto& n : out.skipped) std::fprintf(stderr, "%s: %s: %s\n", kProgram, name.c_str(), n.text.c_str());
    for (const auto& n : out.left_out) std::fprintf(stderr, "%s: %s: %s\n", kProgram, name.c_str(), n.text.c_str());
    if (out.stopped) std::fprintf(stderr, "%s: %s: stopped\n", kProgram, name.c_str());
    // A passed-over subfolder exits with 1 rather than kExitPassedOver; runJobs counts every
    // non-zero code other than kExitLeftOut as passed over, so both mean the same to the parent.
    return !out.skipped.empty() ? 1 : !out.left_out.empty() ? kExitLeftOut : 0;
}

// --- --jobs: one process per subfolder.

struct TempFile {
    // Filled from the mkstemp pattern, whose XXXXXX is replaced in place with the real name.
    std::string path;
    int fd = -1;
    TempFile()
    {
        std::string pattern = (fs::temp_directory_path() / "veltran-stack-XXXXXX").string();
        fd = ::mkstemp(pattern.data());
        if (fd < 0) throw UserError("No temporary file can be made for the output of the stacking processes.");
        path = pattern;
    }
    ~TempFile()
    {
        // Closes the descriptor and removes the file, so every capture file is gone once its Job
        // is destroyed.
        if (fd >= 0) ::close(fd);
        ::unlink(path.c_str());
    }
    // Not copyable, so only one object ever closes and unlinks a given file.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Reopens the file by path and reads it whole; a file that cannot be opened reads as empty.
    std::string text() const
    {
        std::string s;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char block[4096];
            for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) s.append(block, n);
            std::fclose(f);
        }
        return s;
    }
};

// Job owns its two capture files through unique_ptr, so moving it into and out of the running map
// keeps the descriptors open.
struct Job {
    std::size_t index = 0;
    std::string name;
    std::unique_ptr<TempFile> out, err;
};

// The arguments of one subfolder's process: the batch's own without --jobs, then --only NAME.
std::vector<std::string> childArguments(const CommandLine& cl, const std::vector<std::string>& args, const std::string& name)
{
    std::vector<std::string> child;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Skips "--jobs" together with its value, so a child never starts its own jobs.
        if (args[i] == "--jobs") {
            ++i;
            continue;
        }
        // "--quiet" is dropped here because it is appended again below with --only.
        if (args[i].rfind("--jobs=", 0) == 0 || args[i] == "--quiet") continue;
        child.push_back(args[i]);
    }
    // Every core each would crowd the machine: the processes share them.
    if (cl.threads == 0) {
        // The cores are divided among the jobs, at least one each: 8 cores with --jobs 3 give each
        // child --threads 2, and with --jobs 16 each gets 1.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        child.push_back("--threads");
        child.push_back(std::to_string(std::max(1u, cores / unsigned(cl.jobs))));
    }
    child.insert(child.end(), {"--quiet", "--only", name});
    return child;
}

pid_t spawn(const std::vector<std::string>& args, const Job& job)
{
    std::vector<char*> argv;
    std::string self = kProgram;
    argv.push_back(self.data());
    // A private copy supplies the non-const char* that argv needs and lives until posix_spawn
    // returns.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr go to the job's temporary files, so parallel runs never
    // interleave on the terminal.
    posix_spawn_file_actions_adddup2(&actions, job.out->fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, job.err->fd, STDERR_FILENO);
    pid_t pid = 0;
    // /proc/self/exe starts the same executable this process runs.
    const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw UserError("No stacking process can be started for the subfolder " + job.name + ".");
    return pid;
}

// What a finished process told: its subfolder's note, without the program's and folder's name.
std::string noteOf(const std::string& err, const std::string& name)
{
    const std::string prefix = std::string(kProgram) + ": " + name + ": ";
    std::size_t start = 0;
    while (start < err.size()) {
        const std::size_t end = std::min(err.find('\n', start), err.size());
        const std::string line = err.substr(start, end - start);
        // The first line carrying the "veltran-stack: NAME: " prefix wins: "veltran-stack: A: no
        // pictures" with name A gives "no pictures".
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        start = end + 1;
    }
    // With no such line, the whole stderr is used, less a leading "veltran-stack: " and trailing
    // newlines and spaces.
    std::string text = err;
    if (text.rfind(std::string(kProgram) + ": ", 0) == 0) text.erase(0, std::string(kProgram).size() + 2);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "the stacking process failed without a message" : text;
}

int runJobs(const CommandLine& cl, const std::vector<std::string>& args, const std::vector<std::string>& entries)
{
    std::vector<std::size_t> queue;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entrymarked(entries[i])) queue.push_back(i);
    // Reversed so pop_back takes subfolders in batch order.
    std::reverse(queue.begin(), queue.end());  // taken from the back: batch order

    Workspace shown;  // the progress display's counts
    ProgressDisplay progress{shown};
    progress.quiet = cl.quiet;
    connectProgress(shown, progress);
    shown.progress_caption = "Subfolders";
    shown.progress_total = std::uint16_t(std::min<std::size_t>(queue.size(), 65535));
    progress.start();

    std::map<pid_t, Job> running;
    std::map<std::size_t, std::pair<bool, FolderNote>> notes;  // index → (skipped?, note)
    bool stopped = false;
    while (!queue.empty() || !running.empty()) {
        // New children start only while fewer than --jobs run and no interrupt was asked for; the
        // queue entry is removed only after its spawn succeeded.
        while (!queue.empty() && int(running.size()) < cl.jobs && !interruptRequested()) {
            Job job;
            job.index = queue.back();
            job.name = subfoldername(entries[job.index]);
            job.out = std::make_unique<TempFile>();
            job.err = std::make_unique<TempFile>();
            const pid_t pid = spawn(childArguments(cl, args, job.name), job);
            queue.pop_back();
            running.emplace(pid, std::move(job));
        }
        // An interrupt drops the subfolders not yet started, but the loop still waits for the
        // running ones.
        if (interruptRequested() && !queue.empty()) {
            stopped = true;
            queue.clear();
        }
        if (running.empty()) break;
        int status = 0;
        // Waits for any child; EINTR retries, any other error ends the loop.
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const auto it = running.find(pid);
        // A pid that is not one of the jobs is ignored.
        if (it == running.end()) continue;
        Job job = std::move(it->second);
        running.erase(it);
        const std::string out = job.out->text(), err = job.err->text();
        // A child's stdout is passed on only after it ended, so each subfolder's output stays in
        // one piece.
        std::fputs(out.c_str(), stdout);
        std::fflush(stdout);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Exit 3 is a left-out note; a signal other than SIGINT, or any other non-zero exit, marks
        // the subfolder passed over.
        if (code == kExitLeftOut)
            notes[job.index] = {false, {job.name, noteOf(err, job.name)}};
        else if (WIFSIGNALED(status) && WTERMSIG(status) != SIGINT)
            notes[job.index] = {true, {job.name, "The stacking process ended with signal " + std::to_string(WTERMSIG(status)) + "."}};
        else if (code != 0 && !(WIFSIGNALED(status)))
            notes[job.index] = {true, {job.name, noteOf(err, job.name)}};
        // The batch counts as stopped when the child reported itself stopped or ended by any
        // signal, SIGINT included.
        if (err.find(": " + job.name + ": stopped") != std::string::npos || WIFSIGNALED(status)) stopped = true;
        progress.step();
    }
    progress.ready();

    BatchOutcome outcome;
    outcome.stopped = stopped;
    // notes is keyed by batch index, so notes come out in batch order whatever order the children
    // finished in.
    for (const auto& [index, note] : notes) (note.first ? outcome.skipped : outcome.left_out).push_back(note.second);
    return report(outcome);
}

}  // namespace

void applySettings(Workspace& ws, const CommandLine& cl)
{
    ws.strip_metadata = cl.strip_metadata;
    ws.output_format = cl.format;
    ws.stacking = cl.stacking;
    ws.background_mode = cl.background;
    ws.slow_fine = cl.slow;
    ws.threads = cl.threads;
    ws.auto_save_depthmap = cl.depthmap;
    ws.export_steps = cl.export_steps;
    ws.time_stamp_names = cl.timestamp;
    ws.original_name_option = cl.original_name;
    ws.file_prefix = cl.prefix;
    // The flag is inverted: without --no-resize alignment may resize.
    ws.resize_during_alignment = !cl.no_resize;
    ws.correct_rotation = cl.rotation;
    ws.align_method = cl.align_method;
    ws.target_colour = cl.target_colour;
    ws.strip_non_target = cl.strip;
    ws.anaglyph_mode = cl.anaglyph;
}

int stackSubfolders(const CommandLine& cl, const std::vector<std::string>& args)
{
    // Listing only reads, so the folder must be writable just when stacking.
    const std::string folder = upperFolder(cl.subfolders, !cl.list_subfolders);
    const std::vector<std::string> entries = batchEntries(cl, folder);
    if (cl.list_subfolders) {
        // Prints every entry's name, marked or not, so --only does not shorten the list.
        for (const auto& e : entries) std::printf("%s\n", subfoldername(e).c_str());
        return 0;
    }
    // More than one job goes to separate processes; otherwise the batch runs in this process, and
    // a --only run reports with its subfolder's name.
    if (cl.jobs > 1) return runJobs(cl, args, entries);
    const BatchOutcome out = runHere(cl, folder, entries);
    return cl.only ? reportOne(*cl.only, out) : report(out);
}

}  // namespace veltran::cli
