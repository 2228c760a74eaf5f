// The progress window's side of the progress protocol: start, timer ticks, Stop, Exit, Ready.
#include "app/progress_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "app/windows.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"
#include "toolkit/sound.h"

namespace veltran {

namespace {
// Shown just before a runaway operation ends the program.
const char* const kRunAwayText = "Oops - something went wrong - sorry!\n\rVELTRAN will be stopped...";
}  // namespace

// --- ProgressTimer

std::int64_t ProgressTimer::now() const
{
    // A `clock` set from outside replaces the steady clock; both count milliseconds.
    if (clock) return clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A second start while running keeps the running interval.
void ProgressTimer::start()
{
    if (enabled_) return;
    enabled_ = true;
    last_ = now();
}

// True at most once per `interval_ms`, and the next interval counts from this call: with an
// interval of 500 and last_ at 1000, a call at 1400 gives false and one at 1600 gives true, moving
// last_ to 1600.
bool ProgressTimer::due()
{
    if (!enabled_) return false;
    const std::int64_t t = now();
    if (t - last_ < interval_ms) return false;
    last_ = t;
    return true;
}

// --- TForm7

TForm7::TForm7(Workspace& ws) : QWidget(nullptr), ws_(ws)
{
    setObjectName("TForm7");
    setWindowTitle("VELTRAN Progress");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Shown by the running operation without taking the keyboard from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    QFont big = Label1->font();
    big.setPointSize(big.pointSize() + 2);
    big.setBold(true);
    Label1->setFont(big);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    CBBeepwhendone = new QCheckBox("Beep when done", this);
    CBBeepwhendone->setObjectName("CBBeepwhendone");
    LaCount = new QLabel("0", this);
    LaCount->setObjectName("LaCount");
    LaCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    PnStop = new QPushButton("Stop image processing", this);
    PnStop->setObjectName("PnStop");
    PnStop->setStyleSheet("color: red;");
    PaQuit = new QPushButton("Exit VELTRAN", this);
    PaQuit->setObjectName("PaQuit");
    PaQuit->setStyleSheet("color: red; font-weight: bold;");
    // Without focus and without auto-default, keys typed in the window in use cannot press Stop or
    // Exit.
    for (QPushButton* b : {PnStop, PaQuit}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    auto* row = new QHBoxLayout;
    row->addWidget(CBBeepwhendone);
    row->addStretch();
    row->addWidget(LaCount);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PnStop, 2);
    buttons->addWidget(PaQuit, 1);
    layout->addLayout(buttons);
    setFixedSize(420, 160);

    connect(PnStop, &QPushButton::clicked, this, &TForm7::PnStopClick);
    connect(PaQuit, &QPushButton::clicked, this, &TForm7::PaQuitClick);
    connect(CBBeepwhendone, &QCheckBox::clicked, this, &TForm7::CBBeepwhendoneClick);

    // The default ends at once, without destructors; the member can be replaced.
    end_program = [](int code) { std::_Exit(code); };
}

// The caption is set and events handled before showing; the stop flag and count are reset so that
// a Stop of the previous operation does not carry over.
void TForm7::start()
{
    Label1->setText(QString::fromStdString(ws_.progress_caption));
    processEvents();
    show();
    placeAtTop();
    raise();
    Timer1.start();
    ws_.stop_requested = false;
    toolkit::setBusyCursor(true);
    ws_.progress_count = 0;
}

// Called on each step of the operation; the count advances only on timer ticks, so it measures
// elapsed intervals, not steps.
void TForm7::processEvents()
{
    if (Timer1.due()) Timer1Timer();
    toolkit::processEvents();
}

void TForm7::Timer1Timer()
{
    Label1->setText(QString::fromStdString(ws_.progress_caption));
    ++ws_.progress_count;
    const int total = ws_.progress_total;
    // The +1 avoids a division by zero when the total is 0: total 9 and count 5 give 50.
    const int position = ws_.progress_count * 100 / (total + 1);
    ProgressBar1->setValue(std::min(position, 100));
    LaCount->setText(QString::number(ws_.progress_count) + "/" + QString::number(total));
    raise();
    repaint();

    // An operation that keeps going well past its expected number of steps has run away.
    if (ws_.progress_count > total * 15 / 10) {
        ws_.stop_requested = true;
        Timer1.stop();
        toolkit::playSystemSound();
        toolkit::information(QString::fromUtf8(kRunAwayText));
        end_program(1);
    }
}

void TForm7::Ready()
{
    // Beeps only while the timer runs, so a second Ready, such as a close after the end, stays
    // silent.
    if (Timer1.enabled()) {
        if (ws_.beep_when_done) toolkit::playCompletionSignal();
        Timer1.stop();
    }
    Label1->clear();
    LaCount->setText("0");
    hide();
    toolkit::setBusyCursor(false);
    refreshListCaption();
    processEvents();
}

void TForm7::PnStopClick() { ws_.stop_requested = true; }

void TForm7::PaQuitClick()
{
    toolkit::processEvents();
    end_program(0);
}

void TForm7::CBBeepwhendoneClick(bool checked)
{
    ws_.beep_when_done = checked;
    if (checked) toolkit::playCompletionSignal();
}

void TForm7::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing restarts the timer and count just as start does.
    Timer1.start();
    ws_.progress_count = 0;
    LaCount->setText("0");
    refreshListCaption();
}

// The title bar's close button ends the display like the end of the operation.
void TForm7::closeEvent(QCloseEvent* event)
{
    Ready();
    event->accept();
}

void TForm7::changeEvent(QEvent* event)
{
    // Each activation moves the window back to the top of the screen.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        placeAtTop();
        repaint();
    }
    QWidget::changeEvent(event);
}

// Top of the screen, centred horizontally.
void TForm7::placeAtTop()
{
    // With a screen 1920 wide and a frame 430 wide, x is 745.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    move(screen.x() + (screen.width() - frameGeometry().width()) / 2, screen.y() + 4);
}

void TForm7::refreshListCaption()
{
    if (refresh_list_caption) refresh_list_caption();
}

// Hands the workspace hooks to this window; the captured windows must outlive the workspace's use
// of the hooks.
void connectProgressWindow(Workspace& ws, Windows& windows)
{
    TForm7* form7 = windows.form7;
    ws.host.progress_start = [form7] { form7->start(); };
    ws.host.progress_ready = [form7] { form7->Ready(); };
    ws.host.progress_step = [form7] { form7->processEvents(); };
    ws.host.process_events = [] { toolkit::processEvents(); };
    TForm1* form1 = windows.form1;
    form7->refresh_list_caption = [form1] {
        // The placeholder lines of an empty list are no entries to count.
        if (!form1->imageList().showsPlaceholder()) form1->imageList().refreshCaption();
    };
}

}  // namespace veltran
