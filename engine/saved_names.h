// The names savejpg gives the files it writes, known before anything is written, so a series
// operation can refuse a run whose results would replace one of its own source files.
#pragma once

#include <string>

#include "engine/workspace.h"

namespace veltran {

// The extension savejpg gives `name` while output_format is "asis": ".bmp", ".png" or ".gif"
// when the name contains it anywhere (case-insensitive, in that order), otherwise ".jpg".
std::string formatForName(const std::string& name);
// `name` without its extension: the text from its last "." on is removed where it first occurs.
std::string withoutSaveExtension(const std::string& name);
// The bare name savejpg will write when asked to save under `name`.
std::string savedname(const Workspace& ws, const std::string& name);
// The name without its whole extension (everything from the last dot), or the whole name
// when it has no dot: "photo.jpeg" → "photo".
std::string namestem(const std::string& name);

}  // namespace veltran
