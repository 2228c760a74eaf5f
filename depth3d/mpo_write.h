// Writing an MPO stereo file (CIPA Multi-Picture Format) from two JPEG files at byte level:
// each picture gets a fixed Exif head of a stereo camera and a multi-picture segment, the first
// one the index of both pictures with their sizes and offsets.
#pragma once

#include <string>
#include <vector>

#include "app/io/codecs.h"

namespace veltran {

// The block written in front of each picture: the start marker and one Exif segment, 3047 bytes.
inline constexpr std::size_t kMpoHeadSize = 3047;
const Bytes& mpoheadblock();

// The MPO file made of two JPEG files' bytes. Each source keeps everything after its first
// application segment (tables, frame, scan, end marker); a source whose first segment is no
// application segment keeps it too. Throws UserError naming a source that is not a JPEG file.
Bytes fusempobytes(const Bytes& first, const Bytes& second, const std::string& firstName,
                   const std::string& secondName);

// `fusempo`: reads both files and writes the MPO file at `output`, replacing an existing one.
// Refuses (UserError) an output that is one of the sources. Returns true once written.
bool fusempo(const std::string& first, const std::string& second, const std::string& output);

// --- The MPO generator dialog's rules.

// A name the dialog takes: it ends in ".jpg" (any case) and holds that text nowhere earlier.
bool mposourcename(const std::string& name);
// The proposed MPO name: name 1 without its extension + "_X_" + name 2 when it has at most 8
// characters, otherwise its 5 characters before ".jpg", + ".mpo".
std::string mponame(const std::string& name1, const std::string& name2);

struct MpoSources {
    bool ready = false;  // two marked JPEG names found
    std::string name1, name2;
};
// The first two marked entries of the list; ready when both are found and pass mposourcename.
MpoSources mposources(const std::vector<std::string>& list);

inline constexpr const char* kMpoNotFound = "Not found: Two marked [X] jpg files in the list";
inline constexpr const char* kMpoNamePlaceholder = "(name of mpo file)";
inline constexpr const char* kMpoNotWritten = "Sorry, for some reason no mpo file generated.";

}  // namespace veltran
