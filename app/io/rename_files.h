// Renaming the marked files of the image list: a piece of text in each name is replaced, on
// disk and in the list. No file is ever replaced by a renamed one.
#pragma once

#include <string>
#include <vector>

namespace veltran {

// True when the text may become part of a file name: it holds no folder delimiter and no "..".
bool safenamepart(const std::string& text);

// An entry of the list that now names its file's new name.
struct RenamedEntry {
    int index = 0;
    std::string entry;
    friend bool operator==(const RenamedEntry&, const RenamedEntry&) = default;
};

struct RenameOutcome {
    std::vector<RenamedEntry> renamed;  // list order
    std::vector<std::string> failed;    // "name (why)" of renames the system refused
    // "These files could not be renamed: ..." or empty.
    std::string message() const;
};

// `BnGoClick`: in every marked entry of `list` ("[X] name") whose text holds `oldText`, the
// first occurrence of it in the file name is replaced by `newText` (when it occurs only in the
// mark, `newText` goes in front of the name), and the file in `folder` (with its trailing
// delimiter) is renamed. Entries whose file does not exist are left alone. Before anything is
// renamed, the whole request is refused with a UserError naming the files when `newText` is
// not a safe name part, a new name is taken by an existing file, two files would get the same
// new name, or a new name would be empty, "." or "..". A rename that still fails keeps its
// entry and is named in the outcome.
RenameOutcome renamemarked(const std::string& folder, const std::vector<std::string>& list, const std::string& oldText,
                           const std::string& newText);

}  // namespace veltran
