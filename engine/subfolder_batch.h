// The subfolder batch: the list of first-level subfolders with marks as the batch dialog shows
// it, and `stackfolders`, which fills the image list with each marked subfolder's pictures in
// turn and stacks them into the upper-level folder, with the folder's number in the result's
// name. A subfolder that cannot be stacked is passed over and named at the end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/stacking.h"
#include "engine/workspace.h"

namespace veltran {

// The folder as Label1 shows it: without its trailing delimiter; a text longer than 45
// characters keeps its first 19 and last 26 characters with " ... " between them.
std::string shortfoldertext(const std::string& folder);

// `ScanDir`'s entries for the folder names found: "[X] \" + name each, in ordinal character
// order of the names (capitals before small letters), every one marked.
std::vector<std::string> subfolderentries(std::vector<std::string> names);
// The folder name of an entry (the text after "[X] \").
std::string subfoldername(const std::string& entry);
// The entry with its mark flipped.
std::string flipfoldermark(const std::string& entry);

// What the batch needs from the program around it.
struct BatchHooks {
    // Empties the image list.
    std::function<void(Workspace& ws)> clear;
    // Puts the pictures of ws.current_folder into the image list, marked, counts them in
    // marked_count and, with more than one, runs the after-adding step (sorting). Throws
    // UserError when the folder cannot be read.
    std::function<void(Workspace& ws)> fill;
    // One stacking run over the image list, as the stacking panel's Go starts it.
    std::function<StackOutcome(Workspace& ws)> stack;
};

// A subfolder and what happened to it.
struct FolderNote {
    std::string folder;
    std::string text;
    friend bool operator==(const FolderNote&, const FolderNote&) = default;
};

struct BatchOutcome {
    std::vector<std::string> saved;      // bare names written into the upper-level folder, in order
    std::vector<FolderNote> skipped;     // subfolders that could not be stacked, and why
    std::vector<FolderNote> left_out;    // stacked subfolders whose run left files out: its message
    int stacked = 0;                     // subfolders stacked
    bool stopped = false;                // the user stopped a run; the later subfolders were not stacked

    // One message naming every subfolder passed over and every one with files left out; empty
    // when there is nothing to tell.
    std::string message() const;
};

// `stackfolders`: every marked entry of `entries`, in list order, is stacked with
// batch_folder_number set to its 1-based position; the results go into the current folder as
// the batch starts (the upper-level folder). Subfolders with fewer than two pictures are passed
// over silently. A run that fails (frames of different sizes, nothing readable, a result that
// cannot be written, too little memory) does not end the batch. Afterwards batch_running is off
// and current_folder is the upper-level folder again.
BatchOutcome stackfolders(Workspace& ws, const std::vector<std::string>& entries, const BatchHooks& hooks);

}  // namespace veltran
