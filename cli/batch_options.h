// The command line of veltran-batch: the operation, its options and the files.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_common.h"

namespace veltran::cli {

enum class BatchOperation { Intermediate };

struct BatchCommandLine {
    bool help = false;
    bool version = false;
    BatchOperation operation = BatchOperation::Intermediate;
    std::vector<std::string> files;   // in list order, all marked
    std::string output_dir;           // empty: the folder of the first file
    std::string format = "asis";      // asis (each new file like its source), .bmp, .jpg, .png, .gif
};

// Reads the arguments (without the program name); throws UsageError.
BatchCommandLine parseBatchCommandLine(const std::vector<std::string>& args);

extern const char* const kBatchUsage;

}  // namespace veltran::cli
