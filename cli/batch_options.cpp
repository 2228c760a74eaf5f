// Parsing veltran-batch's command line, with a one-line reason for every mistake.
#include "cli/batch_options.h"

namespace veltran::cli {

const char* const kBatchUsage =
    "Usage: veltran-batch OPERATION [options] FILE1 FILE2 ...\n"
    "Turns the files (top of the list first) into new files written beside them, and prints\n"
    "the path of each.\n"
    "\n"
    "Operations:\n"
    "  intermediate          between every two neighbouring files their mean after a mild\n"
    "                        sharpening, named after the upper one with an \"i\" (img_0001i.jpg),\n"
    "                        so that n files become a series of 2n - 1\n"
    "\n"
    "Options:\n"
    "  --format F            asis (like the source), bmp, jpg, png or gif\n"
    "  --output-dir DIR      where to write (default: the folder of the files)\n"
    "  --help                this text\n"
    "  --version             the program's version\n"
    "\n"
    "Exit codes: 0 done, 1 failed (the reason on stderr), 2 a mistake in the command line.\n";

BatchCommandLine parseBatchCommandLine(const std::vector<std::string>& args)
{
    BatchCommandLine cl;
    bool operation = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg.erase(arg.find('='));
            inlineValue = true;
        }
        auto next = [&]() -> std::string {
            if (inlineValue) return value;
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            if (inlineValue) throw UsageError(arg + " takes no value");
            (arg == "--version" ? cl.version : cl.help) = true;
        } else if (arg == "--format") {
            cl.format = formatOption(next());
        } else if (arg == "--output-dir") {
            cl.output_dir = next();
            if (cl.output_dir.empty()) throw UsageError("--output-dir needs a folder");
        } else if (arg == "--") {
            for (++i; i < args.size(); ++i) cl.files.push_back(args[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg + " (see --help)");
        } else if (!operation) {
            if (arg != "intermediate") throw UsageError("unknown operation " + arg + "; the operation is intermediate (see --help)");
            operation = true;
        } else {
            cl.files.push_back(arg);
        }
    }
    if (cl.help || cl.version) return cl;
    if (!operation) throw UsageError("no operation given (see --help)");
    if (cl.files.size() < 2) throw UsageError("intermediate images need at least two files");
    return cl;
}

}  // namespace veltran::cli
