// Whole-file reading and safe writing: a file is written under a temporary name in its own
// folder and only then renamed over the target, so a failed write leaves the old file intact.
#pragma once

#include <string>

#include "app/io/codecs.h"

namespace veltran {

// The file's bytes; throws UserError "<name> cannot be read: <reason>." naming the bare name.
Bytes readWholeFile(const std::string& path);

// Throws UserError "<name> could not be written into <folder>: <reason>." and leaves no
// temporary file behind.
void writeFileAtomically(const std::string& path, ByteView bytes);

// The part of a path after its last folder delimiter ('/' or '\').
std::string bareName(const std::string& path);

}  // namespace veltran
