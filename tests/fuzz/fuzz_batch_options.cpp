// Fuzz target: veltran-batch's command line, arguments separated by zero bytes. Every command
// line ends in an operation over at least two files, or in a UsageError with a reason.
#include "cli/batch_options.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const veltran::cli::BatchCommandLine cl = veltran::cli::parseBatchCommandLine(veltran::fuzz::argumentsOf(data, size));
        if (!cl.help && !cl.version && cl.files.size() < 2)
            veltran::fuzz::finding("a batch command line with fewer than two files");
    } catch (const veltran::cli::UsageError& e) {
        if (std::string(e.what()).empty()) veltran::fuzz::finding("a usage error without a reason");
    }
    return 0;
}
