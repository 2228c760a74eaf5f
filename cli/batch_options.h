// The command line of veltran-batch: the operation, its options and the files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "editing/enhance.h"

namespace veltran::cli {

enum class BatchOperation { Intermediate, Enhance, AddFirst, Background, WhiteBalance, DivideFirst, Brightness };

struct BatchCommandLine {
    bool help = false;
    bool version = false;
    BatchOperation operation = BatchOperation::Intermediate;
    std::vector<std::string> files;   // in list order, all marked
    std::string output_dir;           // empty: the folder of the first file
    std::string format = "asis";      // asis (each new file like its source), .bmp, .jpg, .png, .gif
    // enhance: the steps asked for (none is implied) and where the last file's histogram goes.
    EnhanceSettings enhance;
    std::string histogram;
    // add-first and background: the factor as typed ("-1": subtract the first file once).
    std::string factor = "-1";
    // background and white-balance: the target colour (low byte red), or the colour proposed
    // from the first file (white-balance --target auto).
    std::optional<std::uint32_t> target;
    bool target_auto = false;
    bool strip_metadata = false;      // --strip-metadata: new files without camera data
};

// Reads the arguments (without the program name); throws UsageError.
BatchCommandLine parseBatchCommandLine(const std::vector<std::string>& args);

extern const char* const kBatchUsage;

}  // namespace veltran::cli
