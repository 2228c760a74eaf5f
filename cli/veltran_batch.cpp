// veltran-batch: the operations that turn a series into new files, run headlessly over the
// files named on the command line with the desktop program's own engine, picture input and
// output. `veltran-batch intermediate FILES…` writes the intermediate frames.
#include <cstdio>
#include <string>
#include <vector>

#include "app/version.h"
#include "cli/batch_options.h"
#include "cli/cli_common.h"
#include "engine/errors.h"
#include "engine/intermediate.h"
#include "engine/workspace.h"

using namespace veltran;

namespace {

int intermediate(const cli::BatchCommandLine& cl)
{
    const cli::CommandFiles files = cli::takeFiles(cl.files, cl.output_dir);
    std::vector<std::string> list = files.list;
    Workspace ws;
    ws.current_folder = files.folder;
    ws.output_format = cl.format;
    cli::ProgressDisplay progress{ws};
    cli::connectProgress(ws, progress);
    const StackHooks hooks = cli::fileHooks(files.paths);
    // Each path is printed as its file is written, so a run that ends early has told which.
    StackHooks printing = hooks;
    printing.save = [&hooks](Workspace& w, const Image& image, const std::string& name) {
        hooks.save(w, image, name);
        std::printf("%s%s\n", w.current_folder.c_str(), w.last_saved_name.c_str());
        std::fflush(stdout);
    };
    IntermediateOutcome out;
    try {
        out = Insertintermediateimages1Click(ws, list, printing);
    } catch (...) {
        progress.ready();
        throw;
    }
    if (out.stopped)
        throw UserError("stopped after " + std::to_string(out.saved.size()) + " of " + std::to_string(cl.files.size() - 1) +
                        " intermediate frames.");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return cli::runProgram("veltran-batch", [&args] {
        const cli::BatchCommandLine cl = cli::parseBatchCommandLine(args);
        if (cl.help) {
            std::fputs(cli::kBatchUsage, stdout);
            return 0;
        }
        if (cl.version) {
            std::printf("veltran-batch %s\n", kVersionDate);
            return 0;
        }
        return intermediate(cl);
    });
}
