// The picture edits of veltran-batch.
#include "cli/batch_edit.h"

#include <cstdio>

#include "app/io/imagefiles.h"
#include "depth3d/merge.h"
#include "editing/series_edit.h"
#include "engine/errors.h"
#include "engine/fieldtext.h"

namespace veltran::cli {

namespace {

// Pairs each edit's command-line word with its operation. kEdits is the one table that both nameOf
// and editOperation search, so an edit added here is recognised by editOperation, isEditOperation
// and the messages of takeEditArguments.
struct Names {
    const char* name;
    BatchOperation operation;
};
const Names kEdits[] = {
    {"crop", BatchOperation::Crop},         {"frame", BatchOperation::Frame},
    {"scale-bar", BatchOperation::ScaleBar}, {"text", BatchOperation::Text},
    {"side-by-side", BatchOperation::SideBySide}, {"merge", BatchOperation::Merge},
};

// Finds op by a linear search of kEdits. For any operation not in the table it returns an empty
// string, which is what isEditOperation tests for.
const char* nameOf(BatchOperation op)
{
    for (const Names& n : kEdits)
        if (n.operation == op) return n.name;
    return "";
}

// "A,B,…" as `count` whole numbers, each from `lo`.
std::vector<int> numbers(const std::string& what, const std::string& text, std::size_t count, int lo)
{
    // Splits the text at every comma and parses each part in turn, so a bad part fails before the
    // count is checked. For example, crop "10,20,300,400" with count 4 gives {10, 20, 300, 400},
    // "5,x" reports non-numbers, and "5,6,7" parses fully and then fails on the count.
    std::vector<int> out;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        // On the last part `comma` is npos, so `comma - start` exceeds what is left and substr
        // takes the rest of the text.
        const std::string part = text.substr(start, comma - start);
        int v = 0;
        try {
            v = fieldvalue(part);
        } catch (const UserError&) {
            // The message quotes the whole argument rather than the one bad part, so the user sees
            // all of "X,Y,W,H".
            throw UsageError(what + " needs whole numbers, not \"" + text + "\"");
        }
        // The upper bound 65535 is fixed for every caller, while `lo` varies: 0 for positions, and
        // 1 for the frame's width and height.
        if (v < lo || v > 65535)
            throw UsageError(what + " needs numbers from " + std::to_string(lo) + " to 65535, not \"" + text + "\"");
        out.push_back(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (out.size() != count) throw UsageError(what + " needs " + std::to_string(count) + " numbers separated by commas");
    return out;
}

// Removes and returns the first remaining word of `files`. Edit arguments stand before the file
// names, so repeated calls consume them in order. On an empty list the message reads, for example,
// "crop needs X,Y,W,H".
std::string takeFront(BatchCommandLine& cl, const std::string& what)
{
    if (cl.files.empty()) throw UsageError(std::string(nameOf(cl.operation)) + " needs " + what);
    std::string v = cl.files.front();
    cl.files.erase(cl.files.begin());
    return v;
}

void printSaved(const Workspace& ws, const std::string& name)
{
    // The folder is printed directly before the name. The flush sends each path out at once, so
    // the paths already printed stay visible even if a later file fails.
    std::printf("%s%s\n", ws.current_folder.c_str(), name.c_str());
    std::fflush(stdout);
}

}  // namespace

// The match must be exact. On no match `operation` is left as it was and false is returned, which
// lets the caller fall back to its unknown-operation error.
bool editOperation(const std::string& name, BatchOperation& operation)
{
    for (const Names& n : kEdits)
        if (name == n.name) {
            operation = n.operation;
            return true;
        }
    return false;
}

bool isEditOperation(BatchOperation operation) { return *nameOf(operation) != '\0'; }

void takeEditArguments(BatchCommandLine& cl)
{
    EditArguments& e = cl.edit;
    const std::string op = nameOf(cl.operation);
    // The option checks run before any argument is taken, so a misplaced --font fails even when
    // the positional arguments are also wrong.
    if (cl.edit.text_options && cl.operation != BatchOperation::Text)
        throw UsageError("--font, --size and --vertical go with the text operation");
    if (cl.edit.colour_given && cl.operation != BatchOperation::Frame && cl.operation != BatchOperation::ScaleBar &&
        cl.operation != BatchOperation::Text)
        throw UsageError("--colour goes with frame, scale-bar and text");
    switch (cl.operation) {
    case BatchOperation::Crop:
    // Crop and scale-bar share X,Y,W,H. numbers allows 0 for every part, so the width and height
    // floor of 1 is checked here after parsing.
    case BatchOperation::ScaleBar: {
        const auto v = numbers(op, takeFront(cl, "X,Y,W,H"), 4, 0);
        e.x = v[0];
        e.y = v[1];
        e.width = v[2];
        e.height = v[3];
        if (e.width < 1 || e.height < 1) throw UsageError(op + " needs a width and a height of at least 1");
        break;
    }
    case BatchOperation::Frame: {
        const auto v = numbers(op, takeFront(cl, "W,H"), 2, 1);
        e.width = v[0];
        e.height = v[1];
        // Colours are stored blue first, as the --colour parsing does, so this default is R 255, G
        // 128, B 128.
        if (!e.colour_given) e.colour = {128, 128, 255};
        break;
    }
    case BatchOperation::Text: {
        const auto v = numbers(op, takeFront(cl, "X,Y"), 2, 0);
        e.x = v[0];
        e.y = v[1];
        // The text is the word after X,Y. An explicitly empty word is taken from the list and then
        // refused.
        e.text = takeFront(cl, "a text");
        if (e.text.empty()) throw UsageError("text needs a text to write");
        break;
    }
    case BatchOperation::SideBySide:
        // Side-by-side returns early because it takes no arguments and its exact count of two
        // files already covers the empty case.
        if (cl.files.size() != 2) throw UsageError("side-by-side needs two files");
        return;
    case BatchOperation::Merge: {
        // The points are interleaved with the pictures. For example, "a.jpg 10,20 b.jpg 30,40"
        // gives x 10, y 20, x2 30, y2 40, and leaves the files as {a.jpg, b.jpg}.
        if (cl.files.size() != 4) throw UsageError("merge needs FIRST X1,Y1 SECOND X2,Y2");
        const auto a = numbers(op, cl.files[1], 2, 0);
        const auto b = numbers(op, cl.files[3], 2, 0);
        e.x = a[0];
        e.y = a[1];
        e.x2 = b[0];
        e.y2 = b[1];
        cl.files = {cl.files[0], cl.files[2]};
        return;
    }
    default:
        return;
    }
    // Only crop, scale-bar, frame and text reach this point, after their own arguments have been
    // removed; each needs at least one file left.
    if (cl.files.empty()) throw UsageError(op + " needs files");
}

int runEdit(const BatchCommandLine& cl)
{
    const CommandFiles files = takeFiles(cl.files, cl.output_dir);
    std::vector<std::string> list = files.list;
    Workspace ws;
    ws.current_folder = files.folder;
    ws.output_format = cl.format;
    ws.strip_metadata = cl.strip_metadata;
    // However the run ends, a source whose camera data could not be read is named once.
    struct TellNote {
        Workspace& ws;
        ~TellNote() { tellMetadataNote("veltran-batch", ws); }
    } tell{ws};
    ProgressDisplay progress(ws);
    connectProgress(ws, progress);
    const StackHooks hooks = fileHooks(files.paths);
    const EditArguments& e = cl.edit;

    if (cl.operation == BatchOperation::SideBySide || cl.operation == BatchOperation::Merge) {
        // The picture made of two carries the camera data of the first.
        hooks.source_metadata(ws, entryname(list[0]));
        MountHooks mount;
        mount.load = hooks.load;
        if (cl.operation == BatchOperation::SideBySide) {
            printSaved(ws, Mountimagessidebyside1Click(ws, list, mount));
            return 0;
        }
        // ws.bmp_load is copied after each load because the next load overwrites it.
        hooks.load(ws, entryname(list[0]));
        const Image first = ws.bmp_load;
        hooks.load(ws, entryname(list[1]));
        const Image second = ws.bmp_load;
        printSaved(ws, savemerged(ws, list, first, e.x, e.y, second, e.x2, e.y2, mount));
        return 0;
    }

    SeriesEdit edit;
    switch (cl.operation) {
    case BatchOperation::Crop:
        // Width and height become the right and bottom edges: X 10, Y 20, W 300, H 400 gives {10,
        // 20, 310, 420}.
        edit = cropedit({e.x, e.y, e.x + e.width, e.y + e.height});
        break;
    case BatchOperation::Frame:
        edit = frameedit(e.width, e.height, e.colour);
        break;
    case BatchOperation::ScaleBar:
        edit = baredit(e.x, e.y, e.width, e.height, e.colour);
        break;
    case BatchOperation::Text: {
        TextFont font;
        font.name = e.font;
        font.size = e.size;
        font.colour = e.colour;
        edit = textedit(e.x, e.y, e.text, font, e.vertical);
        break;
    }
    default:
        // Any operation that is not a series edit returns exit code 1 without loading a file.
        return 1;
    }
    SeriesEditHooks run;
    run.load = hooks.load;
    run.probe = hooks.probe;
    run.source_metadata = hooks.source_metadata;
    // Each path is printed as its file is written, so a run that ends early has told which.
    run.list_replace = [&ws](int, const std::string& entry) { printSaved(ws, entryname(entry)); };
    SeriesEditOutcome out;
    try {
        out = editmarked(ws, list, edit, run);
    } catch (...) {
        // The progress display is finished before the error propagates.
        progress.ready();
        throw;
    }
    // The total is the number of files given, for example "stopped after 3 of 10 files."
    if (out.stopped)
        throw UserError("stopped after " + std::to_string(out.saved.size()) + " of " + std::to_string(cl.files.size()) +
                        " files.");
    // Files the edit left out make the run fail with the outcome's own message, even when the
    // other files were written.
    if (!out.left_out.empty()) throw UserError(out.message());
    return 0;
}

}  // namespace veltran::cli
