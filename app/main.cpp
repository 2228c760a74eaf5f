// Program entry: the desktop program, or with --headless (no display) a short notice.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "app/version.h"
#include "app/windows.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"

namespace {
const char* kUsage = "Usage: veltran [image files...]   (headless stacking: veltran-stack --help)";
}

int main(int argc, char** argv)
{
    // Any of these options, anywhere on the line, prints the version and usage and ends before
    // QApplication exists, so no display is needed.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "--help") ||
            !std::strcmp(argv[i], "--headless")) {
            std::printf("VELTRAN  Version: %s\n%s\n", veltran::kVersionDate, kUsage);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("veltran");
    QApplication::setApplicationVersion(veltran::kVersionDate);
    veltran::toolkit::setApplicationTitle(veltran::kApplicationTitle);

    veltran::Workspace ws;
    ws.host.process_events = [] { veltran::toolkit::processEvents(); };
    veltran::StartOptions options;
    // mid(1) drops the program name; what remains is the image files to open.
    options.files = QApplication::arguments().mid(1);
    auto windows = veltran::createWindows(ws, options);
    const int rc = app.exec();
    // The windows are destroyed while QApplication still exists.
    windows.reset();
    return rc;
}
