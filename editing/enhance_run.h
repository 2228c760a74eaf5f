// "Apply to all marked images": the enhancement chain over every marked file of the list,
// each written as "enh" + its name and put in place of its source in the list. The dialog and
// the headless program run the same pass.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editing/enhance.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

namespace veltran {

struct EnhanceRunHooks {
    // Reads the bare file name into ws.bmp_load (loadimage); throws UserError when it cannot.
    std::function<void(Workspace& ws, const std::string& name)> load;
    // The size from the file's header, or nothing when the format does not tell it cheaply.
    std::function<std::optional<FrameSize>(Workspace& ws, const std::string& name)> probe;
    // The picture being enhanced (the image window) and its outcome (result window, histogram).
    std::function<void(const Image& source, const std::string& name)> show_source;
    std::function<void(const EnhanceOutcome& outcome)> show_result;
    // Reads the camera data of the named file into ws.source_metadata, so its enhanced copy
    // carries them. Optional.
    std::function<void(Workspace& ws, const std::string& name)> source_metadata;
    // A list line now reads `entry` (the enhanced copy in place of its source).
    std::function<void(int index, const std::string& entry)> list_replace;
};

struct EnhanceRunOutcome {
    std::vector<std::string> saved;     // bare names written, in order
    std::vector<std::string> left_out;  // marked files that could not be read
    bool stopped = false;
    // "… could not be read and was left out …" naming every file left out; empty if none.
    std::string message() const;
};

// Every marked line of `list`, top to bottom. Frames of another size than the first are
// refused before anything is written, and so is a run whose "enh" copy would replace another
// marked file; an unreadable file is left out and named at the end.
EnhanceRunOutcome enhancemarked(Workspace& ws, std::vector<std::string>& list, const EnhanceSettings& settings,
                                const EnhanceRunHooks& hooks);

}  // namespace veltran
