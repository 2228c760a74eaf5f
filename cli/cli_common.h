// What the headless programs share: the files named on the command line as a marked image
// list read from where each lies, the output folder, progress on stderr, Ctrl+C as Stop, and
// the exit codes (0 done, 1 failed with a message, 2 a mistake in the command line).
#pragma once

#include <csignal>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/stacking.h"
#include "engine/workspace.h"

namespace veltran::cli {

// A mistake in the command line; the text is the one-line reason.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string withDelimiter(std::string folder);

// "--format": asis, bmp, jpg, png or gif as the output format ("asis", ".bmp", ...).
std::string formatOption(const std::string& value);

// The files of the command line: the list of bare names, all marked, and where each lies.
struct CommandFiles {
    std::vector<std::string> list;               // "[X] name" in command-line order
    std::map<std::string, std::string> paths;    // bare name → path as given
    std::string folder;                          // the output folder, with a delimiter
};
// Checks that every file exists, that no two share a name, and that the output folder (the
// first file's unless outputDir is given) exists and can be written to.
CommandFiles takeFiles(const std::vector<std::string>& files, const std::string& outputDir);

// File access of the program's own picture input and output: load reads each named file from
// where it lies (files written by the run itself from the output folder), probe reads its size
// from the header, save writes through savejpg, write_bitmap an uncompressed bitmap.
StackHooks fileHooks(const std::map<std::string, std::string>& paths);

// Progress on stderr: a bar on a terminal, otherwise one line per step.
struct ProgressDisplay {
    const Workspace& ws;
    bool terminal;
    int done = 0;
    bool open = false;
    bool quiet = false;  // --quiet: nothing is drawn

    explicit ProgressDisplay(const Workspace& w);
    void start();
    void step();
    void ready();
    void draw();
};

// The workspace's progress window is the display; Ctrl+C asks the running operation to stop
// after the frame it is on (a second Ctrl+C ends the program at once).
void connectProgress(Workspace& ws, ProgressDisplay& progress);
bool interruptRequested();

// Prints on stderr, once, that the camera data of the run's source could not be read.
void tellMetadataNote(const char* program, Workspace& ws);

// Runs the program's body and turns what it throws into a one-line reason on stderr with
// the exit code: 2 for a UsageError, 1 for everything else.
int runProgram(const char* program, const std::function<int()>& body);

}  // namespace veltran::cli
