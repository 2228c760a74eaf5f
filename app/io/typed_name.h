// Names the user types for a new file: they name a file in the folder of the images and
// nothing else.
#pragma once

#include <string>

namespace veltran {

// Throws UserError when `typed` is empty or could reach outside the current folder: a name
// holding '/', '\' or "..".
void checktypedname(const std::string& typed);

}  // namespace veltran
