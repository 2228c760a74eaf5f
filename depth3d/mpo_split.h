// Splitting an MPO stereo file (two JPEG pictures one after the other, the first carrying the
// multi-picture index) into two ordinary JPEG files next to it, at byte level.
#pragma once

#include <string>
#include <vector>

#include "app/io/codecs.h"

namespace veltran {

// Writes the MPO file's pictures as mpoPath without its last four characters + "_mpo1.jpg"
// and + "_mpo2.jpg". Returns how many files were written: 0 when the file does not start with
// a JPEG start marker, 1 when it holds only one picture. Throws UserError when the file cannot
// be read or an output file cannot be written.
int splitmpo(const std::string& mpoPath);

// The pictures splitmpo writes for a file held in memory, in order: none, one or two.
std::vector<Bytes> mpoparts(const Bytes& file);

}  // namespace veltran
