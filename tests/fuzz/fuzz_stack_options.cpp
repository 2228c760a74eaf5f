// Fuzz target: veltran-stack's command line. The input is the arguments separated by zero
// bytes; every command line ends in settings or a UsageError with a reason. (A reason may quote
// the argument as typed, line feeds and all.)
#include "cli/stack_options.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const veltran::cli::CommandLine cl = veltran::cli::parseCommandLine(veltran::fuzz::argumentsOf(data, size));
        // Colour-based stacking works on a single file too.
        if (!cl.help && !cl.version && !cl.sample && cl.files.size() < (cl.colour ? 1u : 2u))
            veltran::fuzz::finding("a stacking command line with too few files");
    } catch (const veltran::cli::UsageError& e) {
        if (std::string(e.what()).empty()) veltran::fuzz::finding("a usage error without a reason");
    }
    return 0;
}
