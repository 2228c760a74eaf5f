// Answers the program's message boxes and file dialogs in tests, and records what was asked.
#pragma once

#include <QStringList>
#include <deque>
#include <vector>

#include "toolkit/messages.h"
#include "toolkit/platform.h"

namespace veltran::testing {

// Installs its handler for as long as it lives and puts the previous one back when destroyed, so
// nested instances must end in reverse order of creation.
class ScriptedMessages {
public:
    ScriptedMessages()
    {
        previous_ = toolkit::setMessageHandler([this](const toolkit::Message& m) {
            // Every message is recorded, whether it is answered from the script or by default.
            asked.push_back(m);
            // Once the script runs out, plain OK boxes get Ok and every other kind gets Cancel.
            if (answers.empty()) return m.buttons == toolkit::Buttons::Ok ? toolkit::Answer::Ok : toolkit::Answer::Cancel;
            const toolkit::Answer a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~ScriptedMessages() { toolkit::setMessageHandler(std::move(previous_)); }
    // Copying is forbidden because the installed handler captures `this`.
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    std::deque<toolkit::Answer> answers;
    std::vector<toolkit::Message> asked;

private:
    toolkit::MessageHandler previous_;
};

// Works like ScriptedMessages, but for file dialogs.
class ScriptedFileDialogs {
public:
    ScriptedFileDialogs()
    {
        previous_ = toolkit::setFileDialogHandler([this](const toolkit::FileDialogRequest& r) {
            requests.push_back(r);
            // An empty list stands for a cancelled dialog, so unscripted requests are cancelled.
            if (answers.empty()) return QStringList{};
            QStringList a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~ScriptedFileDialogs() { toolkit::setFileDialogHandler(std::move(previous_)); }
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    std::deque<QStringList> answers;
    std::vector<toolkit::FileDialogRequest> requests;

private:
    toolkit::FileDialogHandler previous_;
};

}  // namespace veltran::testing
