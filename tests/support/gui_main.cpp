// Test entry for window tests: one QApplication on the offscreen platform for the whole run.
#include <QApplication>
#include <gtest/gtest.h>
#include <cstdio>

#include "app/website.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"
#include "toolkit/web.h"
#include "support/local_http_server.h"

namespace {
// The offscreen platform reports every window feature it lacks; those lines only bury real output.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith("This plugin does not support")) return;
    qt_message_output(type, context, message);
}
}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietHandler);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No test may ever wait in a modal box: unscripted boxes are answered OK / Cancel and
    // printed, unscripted file dialogs are cancelled.
    veltran::toolkit::setMessageHandler([](const veltran::toolkit::Message& m) {
        std::fprintf(stderr, "[message box] %s\n", qPrintable(m.text));
        return m.buttons == veltran::toolkit::Buttons::Ok ? veltran::toolkit::Answer::Ok : veltran::toolkit::Answer::Cancel;
    });
    veltran::toolkit::setFileDialogHandler([](const veltran::toolkit::FileDialogRequest&) { return QStringList{}; });
    // Never the real internet, never a browser: the update check at each start finds nothing.
    veltran::setBuiltInSiteAddress(veltran::testing::closedSite());
    veltran::toolkit::setOpenHandler([](const QUrl& url) {
        std::fprintf(stderr, "[open] %s\n", qPrintable(url.toString()));
        return true;
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
