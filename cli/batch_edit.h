// veltran-batch's picture edits: crop, frame, scale-bar, text, side-by-side and merge, each
// through the same functions as the image window's commands.
#pragma once

#include <string>

#include "cli/batch_options.h"

namespace veltran::cli {

// Sets `operation` when `name` is one of the edits.
bool editOperation(const std::string& name, BatchOperation& operation);
bool isEditOperation(BatchOperation operation);

// Takes the edit's own arguments (X,Y,W,H, the text, the merge points) from the front of
// `files` (merge: between its two files) and checks them; throws UsageError.
void takeEditArguments(BatchCommandLine& cl);

// Runs the edit; prints the path of every file written.
int runEdit(const BatchCommandLine& cl);

}  // namespace veltran::cli
