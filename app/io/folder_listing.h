// What a folder holds, as the subfolder batch reads it: its first-level subfolders, and the
// pictures of one subfolder that enter its stack.
#pragma once

#include <string>
#include <vector>

namespace veltran {

// The names of the folder's first-level subfolders, hidden ones (names beginning with ".")
// left out, in no particular order. Throws UserError when the folder cannot be read.
std::vector<std::string> subfoldernames(const std::string& folder);

// The files of a subfolder's stack: the folder's files (hidden ones too; no subfolders) whose
// names do not begin with "vn" and that are pictures loadimage reads, ordered by name with
// capitals and small letters alike (then in byte order). Other files are passed over, never
// stacked. Throws UserError when the folder cannot be read.
std::vector<std::string> subfolderpictures(const std::string& folder);

}  // namespace veltran
