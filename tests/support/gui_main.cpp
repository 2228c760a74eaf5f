// Test entry for window tests: one QApplication on the offscreen platform for the whole run.
#include <QApplication>
#include <gtest/gtest.h>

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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
