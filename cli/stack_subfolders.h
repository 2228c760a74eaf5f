// veltran-stack's subfolder batch: every first-level subfolder of a folder stacked in turn
// (or N at a time, each in a process of its own), one subfolder of it alone, or the list of
// its subfolders for a job runner.
#pragma once

#include <string>
#include <vector>

#include "cli/stack_options.h"
#include "engine/workspace.h"

namespace veltran::cli {

// The stacking parameters and options of the command line in the workspace.
void applySettings(Workspace& ws, const CommandLine& cl);

// --subfolders; `args` are the arguments as given, which the processes of --jobs get again.
int stackSubfolders(const CommandLine& cl, const std::vector<std::string>& args);

}  // namespace veltran::cli
