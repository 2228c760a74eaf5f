// The colour panel's controls and its Go.
#include "app/colour_stack_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "engine/colour_stacking.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"

namespace veltran {

// As in the background panel, the controls sit at fixed places inside the group box; the target
// colour itself lives in the workspace, not in the panel.
ColourStackPanel::ColourStackPanel(Workspace& ws, QWidget* parent) : QWidget(parent), ws_(ws)
{
    setObjectName("ColourStackPanel");
    setGeometry(4, 18, 590, 150);
    auto* label = new QLabel("Target colour (click to change):", this);
    label->setGeometry(8, 6, 220, 20);
    PnTarget = new QFrame(this);
    PnTarget->setObjectName("PnTarget");
    PnTarget->setGeometry(8, 30, 120, 60);
    PnTarget->setFrameShape(QFrame::Box);
    PnTarget->setAutoFillBackground(true);
    PnTarget->setCursor(Qt::PointingHandCursor);
    // The frame has no click signal, so eventFilter turns its mouse release into PnTargetClick.
    PnTarget->installEventFilter(this);
    CBFilter = new QCheckBox("Strip non-target part", this);
    CBFilter->setObjectName("CBFilter");
    CBFilter->setToolTip("erase non-target colours in all pixels");
    CBFilter->setGeometry(8, 100, 220, 22);
    BnColorstart = new QPushButton("Go", this);
    BnColorstart->setObjectName("BnColorstart");
    BnColorstart->setGeometry(250, 30, 90, 32);
    BnColorstart->installEventFilter(this);
    BnColorBack = new QPushButton("Back", this);
    BnColorBack->setObjectName("BnColorBack");
    BnColorBack->setGeometry(250, 70, 90, 28);

    // The check box writes straight into the shared workspace, and prepareShow reads it back, so
    // the two stay the same.
    connect(CBFilter, &QCheckBox::toggled, this, [this](bool on) { ws_.strip_non_target = on; });
    connect(BnColorstart, &QPushButton::clicked, this, [this] { BnColorStartClick(); });
    connect(BnColorBack, &QPushButton::clicked, this, [this] {
        if (host_.back) host_.back();
    });
    showTarget();
}

void ColourStackPanel::showTarget()
{
    const std::uint32_t c = ws_.target_colour;
    QPalette p = PnTarget->palette();
    // Red sits in the low byte and blue in the third, so 0x00FF00 shows pure green.
    p.setColor(QPalette::Window, QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
    PnTarget->setPalette(p);
    PnTarget->update();
}

void ColourStackPanel::prepareShow()
{
    // Both values are reloaded from the workspace, so the panel shows their current state each
    // time it appears.
    CBFilter->setChecked(ws_.strip_non_target);
    showTarget();
    BnColorstart->setFocus();
}

void ColourStackPanel::PnTargetClick()
{
    if (!chooseColour) return;
    // On a choice the workspace's colour changes first, then the frame is repainted from it;
    // cancelling changes neither.
    if (const auto chosen = chooseColour(ws_.target_colour)) {
        ws_.target_colour = *chosen;
        showTarget();
    }
}

bool ColourStackPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PnTarget && event->type() == QEvent::MouseButtonRelease) {
        toolkit::runCommand([this] { PnTargetClick(); });
        return true;
    }
    if (watched == BnColorstart && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BnColorStartClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ColourStackPanel::BnColorStartClick()
{
    // running_ turns away a second start during a run; without marked entries nothing happens.
    if (running_ || ws_.marked_count == 0) return;
    running_ = true;
    setEnabled(false);
    StackOutcome outcome;
    const bool done = toolkit::runCommand([&] {
        // Any slide show is stopped before the entries are read and the run starts.
        if (host_.stopSlideShow) host_.stopSlideShow();
        std::vector<std::string> list;
        if (host_.entries)
            for (const QString& e : host_.entries()) list.push_back(e.toStdString());
        outcome = veltran::BnColorStartClick(ws_, list, panelHooks(host_));
    });
    setEnabled(true);
    running_ = false;
    // The results are handed on only when runCommand reported success and the outcome says the
    // stacking ran.
    if (done && outcome.ran && host_.runFinished) host_.runFinished(outcome);
    // Left-out files are reported whether or not runFinished was called.
    if (!outcome.left_out.empty())
        toolkit::showMessage({toolkit::Icon::Warning, toolkit::Buttons::Ok, QString::fromStdString(outcome.message())});
    // The metadata note is offered after every start that got past the guards.
    tellMetadataNote(ws_);
}

}  // namespace veltran
