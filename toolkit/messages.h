// Message boxes of the program, behind one seam: the desktop shows real modal boxes, tests
// install a handler that answers (and records) them without a modal loop.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace veltran::toolkit {

enum class Icon { Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;
    QString text;
};

using MessageHandler = std::function<Answer(const Message&)>;

// The title of every message box (the application title).
void setApplicationTitle(const QString& title);
QString applicationTitle();

// Installs a handler for every following message box; returns the previous one. An empty
// handler restores the real boxes.
MessageHandler setMessageHandler(MessageHandler handler);

Answer showMessage(const Message& message);

// The common shapes.
void information(const QString& text);
void error(const QString& text);
bool confirmOkCancel(const QString& text);       // true on OK
Answer askYesNo(const QString& text);
Answer askYesNoCancel(const QString& text);
Answer askYesCancel(const QString& text);

// Runs one user command; a fault it throws ends the command and is shown once, here.
// Returns false when the command ended with an error.
bool runCommand(const std::function<void()>& command);

}  // namespace veltran::toolkit
