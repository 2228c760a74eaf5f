// The subfolder list of the batch dialog and the batch run over its marked entries.
#include "engine/subfolder_batch.h"

#include <algorithm>
#include <new>

#include "engine/errors.h"

namespace veltran {

std::string shortfoldertext(const std::string& folder)
{
    std::string text = folder;
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    // The result is 19 + 5 + 26 = 50 characters; for example, a 60-character path loses its middle
    // 10 characters and gains the " ... " marker.
    if (text.size() > 45) text = text.substr(0, 19) + " ... " + text.substr(text.size() - 26);
    return text;
}

std::vector<std::string> subfolderentries(std::vector<std::string> names)
{
    // Plain byte order: character codes, so capitals come first ("A" < "b" < "c").
    std::sort(names.begin(), names.end());
    std::vector<std::string> entries;
    entries.reserve(names.size());
    // The prefix "[X] \" is five characters, which is why subfoldername cuts at 5 and
    // flipfoldermark edits index 1.
    for (const auto& n : names) entries.push_back("[X] \\" + n);
    return entries;
}

std::string subfoldername(const std::string& entry) { return entry.size() > 5 ? entry.substr(5) : std::string(); }

std::string flipfoldermark(const std::string& entry)
{
    std::string e = entry;
    // Index 1 holds the mark, where 'X' means marked and '_' means unmarked; entries shorter than
    // two characters come back unchanged.
    if (e.size() > 1) e[1] = e[1] == 'X' ? '_' : 'X';
    return e;
}

namespace {

void appendNotes(std::string& text, const char* one, const char* many, const std::vector<FolderNote>& notes)
{
    if (notes.empty()) return;
    if (!text.empty()) text += "\n\n";
    // A single note uses the singular heading; otherwise the count is prefixed, so three notes
    // read "3 subfolders ...".
    text += notes.size() == 1 ? std::string(one) : std::to_string(notes.size()) + many;
    for (const auto& n : notes) text += "\n" + n.folder + ": " + n.text;
}

}  // namespace

std::string BatchOutcome::message() const
{
    std::string text;
    appendNotes(text, "One subfolder could not be stacked and was passed over:",
                " subfolders could not be stacked and were passed over:", skipped);
    appendNotes(text, "In one subfolder files were left out of the stack:",
                " subfolders had files left out of their stacks:", left_out);
    return text;
}

BatchOutcome stackfolders(Workspace& ws, const std::vector<std::string>& entries, const BatchHooks& hooks)
{
    BatchOutcome out;
    std::string parent = ws.current_folder;
    // Adds a trailing slash so parent + folder + "/" forms a valid path; an empty current folder
    // stays empty.
    if (!parent.empty() && parent.back() != '/') parent += '/';
    ws.batch_parent_folder = parent;
    ws.batch_running = true;
    ws.stop_requested = false;
    // The batch ends in the upper-level folder whatever happens on the way.
    struct Restore {
        Workspace& ws;
        // The destructor also runs when a hook throws an exception that is not caught below.
        ~Restore()
        {
            ws.batch_running = false;
            ws.current_folder = ws.batch_parent_folder;
        }
    } restore{ws};

    for (std::size_t i = 0; i < entries.size() && !out.stopped; ++i) {
        // Unmarked entries still take a number, so a result's number is its position in the list,
        // not a count of stacked folders.
        ws.batch_folder_number = int(i + 1);
        if (hooks.clear) hooks.clear(ws);
        // Reset before the mark test, so an unmarked entry also leaves an empty list and nothing
        // prepared behind it.
        ws.marked_count = 0;
        // A new list: nothing of the last subfolder's run may be reused.
        ws.stack_prepared = false;
        ws.background_prepared = false;
        if (!entrymarked(entries[i])) continue;
        const std::string folder = subfoldername(entries[i]);
        ws.current_folder = parent + folder + "/";
        try {
            hooks.fill(ws);
            // A return from fill without UserError but with fewer than two pictures is skipped
            // without a note.
            if (ws.marked_count < 2) continue;
            const StackOutcome run = hooks.stack(ws);
            if (!run.ran) continue;
            ++out.stacked;
            out.saved.insert(out.saved.end(), run.saved.begin(), run.saved.end());
            if (!run.left_out.empty()) out.left_out.push_back({folder, run.message()});
        } catch (const UserError& e) {
            out.skipped.push_back({folder, e.what()});
        } catch (const std::bad_alloc&) {
            out.skipped.push_back({folder, "There is not enough memory for frames of this size."});
        }
        // Stop ends the batch with the subfolder it was pressed in.
        if (ws.stop_requested) out.stopped = true;
    }
    return out;
}

}  // namespace veltran
