// The progress window: shows that a long operation runs and how far it has come, lets the user
// stop it or end the program, plays a signal when it ends, and ends the program when an
// operation has clearly run away.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace veltran {

struct Workspace;
struct Windows;

// The window's one-second timer. It does not fire on its own: the progress window asks it once
// per processing of pending events whether an interval has passed, so ticks only happen while
// an operation lets events run, and intervals that passed meanwhile do not pile up.
class ProgressTimer {
public:
    int interval_ms = 1000;
    // Milliseconds of a steady clock; empty means the real one. Tests drive their own.
    std::function<std::int64_t()> clock;

    // Starting a running timer changes nothing (its interval goes on).
    void start();
    void stop() { enabled_ = false; }
    bool enabled() const { return enabled_; }
    // True, and the next interval begins, when the timer runs and an interval has passed.
    bool due();

private:
    std::int64_t now() const;
    bool enabled_ = false;
    std::int64_t last_ = 0;
};

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(Workspace& ws);

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QCheckBox* CBBeepwhendone = nullptr;
    QLabel* LaCount = nullptr;
    QPushButton* PnStop = nullptr;
    QPushButton* PaQuit = nullptr;
    ProgressTimer Timer1;

    // Ends the program at once with the given exit code (no question, nothing saved); tests
    // install their own.
    std::function<void(int)> end_program;
    // Refreshes the image list's caption.
    std::function<void()> refresh_list_caption;

    void start();
    void Ready();
    // One processing of pending window events during a long operation: first the timer's tick
    // when one is due, then the events.
    void processEvents();

    void Timer1Timer();
    void PnStopClick();
    void PaQuitClick();
    void CBBeepwhendoneClick(bool checked);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeAtTop();
    void refreshListCaption();

    Workspace& ws_;
};

// Makes the progress window the one every long operation reports to (the workspace's host
// seam) and lets it refresh the main window's list caption.
void connectProgressWindow(Workspace& ws, Windows& windows);

}  // namespace veltran
