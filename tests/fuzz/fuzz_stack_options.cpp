// Fuzz target: veltran-stack's command line. The input is the arguments separated by zero
// bytes; every command line ends in settings or a UsageError with a reason. (A reason may quote
// the argument as typed, line feeds and all.)
#include "cli/stack_options.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(char(data[i]));
    }
    try {
        const veltran::cli::CommandLine cl = veltran::cli::parseCommandLine(args);
        if (!cl.help && !cl.version && !cl.sample && cl.files.size() < 2)
            veltran::fuzz::finding("a stacking command line with fewer than two files");
    } catch (const veltran::cli::UsageError& e) {
        if (std::string(e.what()).empty()) veltran::fuzz::finding("a usage error without a reason");
    }
    return 0;
}
