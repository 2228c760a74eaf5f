// Intermediate images: between every two neighbouring marked frames a new frame, the mean of
// both after a mild sharpening, is written and entered marked between its parents, doubling
// the density of a coarse focus series (n frames become 2n − 1).
#pragma once

#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

namespace veltran {

// The mean of two frames after each is sharpened in place with radius 1 and 50 %: every byte
// (a + b + 1) >> 1. `lower` and `upper` keep their bytes; the frames must have the same shape.
Image intermediateframe(const Image& lower, const Image& upper);

// The name of the frame after `source`: "i" before the extension's dot ("img_0001.jpg" →
// "img_0001i.jpg", "a.jpeg" → "ai.jpeg"), or at the end of a name without a dot.
std::string intermediatename(const std::string& source);

struct IntermediateOutcome {
    bool ran = false;
    std::vector<std::string> saved;      // bare names written, in order
    std::vector<ListInsert> inserted;    // entries put into the list, in order
    bool stopped = false;
};

inline constexpr const char* kInsertingCaption = "Inserting";

// `Insertintermediateimages1Click`: with more than one marked entry, writes the intermediate
// frames into ws.current_folder through hooks.save and puts "[X] name" directly above the
// upper parent of each, through hooks.list_insert as well (the list that owns marked_count
// counts them). A name is extended by further "i"s while a file of it (or of the name savejpg
// will write) exists. Frames of another size are refused before anything is written (where
// hooks.probe tells the sizes); a frame that cannot be read ends the run with a message naming
// it, keeping what was written. Stop ends the run after the frame being written.
IntermediateOutcome Insertintermediateimages1Click(Workspace& ws, std::vector<std::string>& list,
                                                   const StackHooks& hooks);

}  // namespace veltran
