// Real and scripted message boxes, and the one place where a command's error is shown.
#include "toolkit/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "toolkit/numbers.h"

namespace veltran::toolkit {

namespace {
// The installed handler, empty until setMessageHandler gives it one.
MessageHandler& handlerSlot()
{
    static MessageHandler handler;
    return handler;
}

// Empty until setApplicationTitle is called; every real box shows it as its window title.
QString& titleSlot()
{
    static QString title;
    return title;
}

Answer showReal(const Message& m)
{
    // The active window is the parent; when none is active the box is a top-level window.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(titleSlot());
    // Texts written for the old message boxes break lines with "\n\r" or "\r" as well.
    QString text = m.text;
    // The order matters: "\n\r" is joined first, so "a\n\rb" becomes "a\nb"; replacing lone "\r"
    // first would turn it into two breaks.
    text.replace("\n\r", "\n").replace("\r\n", "\n").replace('\r', '\n');
    box.setText(text);
    switch (m.icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (m.buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::YesCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel); break;
    }
    // Escape, closing the box and any button not listed all count as Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
    }
}
}  // namespace

void setApplicationTitle(const QString& title) { titleSlot() = title; }
QString applicationTitle() { return titleSlot(); }

MessageHandler setMessageHandler(MessageHandler handler)
{
    MessageHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

Answer showMessage(const Message& message)
{
    // An installed handler replaces the real box entirely, and its answer is returned as it is.
    if (handlerSlot()) return handlerSlot()(message);
    return showReal(message);
}

void information(const QString& text) { showMessage({Icon::Information, Buttons::Ok, text}); }
void error(const QString& text) { showMessage({Icon::Error, Buttons::Ok, text}); }
bool confirmOkCancel(const QString& text)
{
    // Only Ok counts as consent; Cancel or closing the box gives false.
    return showMessage({Icon::Question, Buttons::OkCancel, text}) == Answer::Ok;
}
Answer askYesNo(const QString& text) { return showMessage({Icon::Question, Buttons::YesNo, text}); }
Answer askYesNoCancel(const QString& text)
{
    return showMessage({Icon::Question, Buttons::YesNoCancel, text});
}
Answer askYesCancel(const QString& text) { return showMessage({Icon::Question, Buttons::YesCancel, text}); }

// Returns true only when the command returns normally; otherwise the error is shown through
// error(), so a test handler receives it too, and false is returned.
bool runCommand(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const ConversionError& e) {
        // ConversionError texts are already worded for the user, such as "'abc' is not a valid
        // integer value", and are shown unchanged.
        error(QString::fromUtf8(e.what()));
    } catch (const std::bad_alloc&) {
        // bad_alloc gets a fixed text because its what() string is implementation-defined.
        error(QStringLiteral("There is not enough memory for this operation."));
    } catch (const std::exception& e) {
        error(QString::fromUtf8(e.what()));
    }
    // Exceptions not derived from std::exception are not caught here and pass on to the caller.
    return false;
}

}  // namespace veltran::toolkit
