// The background panel's controls, its set-ups and its Go.
#include "app/background_panel.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/workspace.h"
#include "toolkit/messages.h"

namespace veltran {

// The panel fills the group box at a fixed place and size, and `box_` keeps the group box so setUp
// can change its caption.
BackgroundPanel::BackgroundPanel(Workspace& ws, QGroupBox* parent) : QWidget(parent), ws_(ws), box_(parent)
{
    setObjectName("BackgroundPanel");
    setGeometry(4, 18, 590, 150);
    // Every label is made the same way: a named child 20 pixels high at the given place and width.
    auto label = [this](const char* name, const char* text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 20);
        return l;
    };
    Label5 = label("Label5", "Factor +/- ", 8, 8, 80);
    // The factor starts at -1, which the label beside it reads as subtract.
    EdFactor = new QLineEdit("-1", this);
    EdFactor->setObjectName("EdFactor");
    EdFactor->setGeometry(90, 6, 60, 24);
    Label4 = label("Label4", "(<0 means subtract)", 158, 8, 160);
    Label7 = label("Label7", "(1st image subtracted, -> target colour)", 8, 34, 300);
    Label10 = label("Label10", "Target colour ", 8, 62, 100);
    PnBgColor = new QFrame(this);
    PnBgColor->setObjectName("PnBgColor");
    PnBgColor->setGeometry(110, 58, 120, 30);
    PnBgColor->setFrameShape(QFrame::Box);
    PnBgColor->setAutoFillBackground(true);
    PnBgColor->setCursor(Qt::PointingHandCursor);
    // PnBgColor is a plain frame with no click signal, so the panel watches its mouse events
    // through eventFilter; Go is watched the same way for its keys.
    PnBgColor->installEventFilter(this);
    Label11 = label("Label11", "(Click on bar or", 8, 94, 140);
    Label15 = label("Label15", " RIGHT-click image)", 8, 112, 160);
    BnGoSetBG = new QPushButton("Go", this);
    BnGoSetBG->setObjectName("BnGoSetBG");
    BnGoSetBG->setGeometry(330, 30, 90, 32);
    BnGoSetBG->installEventFilter(this);
    BnBackadd = new QPushButton("Back", this);
    BnBackadd->setObjectName("BnBackadd");
    BnBackadd->setToolTip("BAck to main window");
    BnBackadd->setGeometry(330, 70, 90, 28);

    connect(BnGoSetBG, &QPushButton::clicked, this, [this] { BnGObgClick(); });
    connect(BnBackadd, &QPushButton::clicked, this, [this] {
        if (host_.back) host_.back();
    });
    // Paints the frame in the starting grey 0x808080 before any set-up chooses a colour.
    setColour(colour_);
}

void BackgroundPanel::setColour(std::uint32_t c)
{
    colour_ = c;
    QPalette p = PnBgColor->palette();
    // colour_ keeps red in the low byte, green in the next and blue in the third, so 0x0000FF
    // paints pure red and 0xFF0000 pure blue.
    p.setColor(QPalette::Window, QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
    PnBgColor->setPalette(p);
    PnBgColor->update();
}

void BackgroundPanel::setUp(CorrectionMode mode)
{
    // Per mode: Add/subtract shows the factor and hides the colour; Background shows both, with
    // the note on the first image; White balance hides the factor and shows the colour.
    const bool add = mode == CorrectionMode::AddSubtract, balance = mode == CorrectionMode::WhiteBalance;
    box_->setTitle(add ? "Add or subtract 1st image" : balance ? "Set white balance" : "Set background/flat field");
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5), static_cast<QWidget*>(EdFactor)})
        w->setVisible(!balance);
    Label7->setVisible(mode == CorrectionMode::Background);
    for (QWidget* w : {static_cast<QWidget*>(Label10), static_cast<QWidget*>(PnBgColor)}) w->setVisible(!add);
    // How to change the colour, wherever it is shown.
    for (QLabel* l : {Label11, Label15}) l->setVisible(!add);
    // The colour follows the dialog's current colour only where it is shown; Add/subtract keeps
    // colour_ as it was.
    if (!add && dialogColour) setColour(dialogColour());
    BnGoSetBG->setFocus();
}

void BackgroundPanel::PnBgColorClick()
{
    if (!chooseColour) return;
    // A cancelled choice returns nothing and leaves colour_ and the frame unchanged.
    if (const auto chosen = chooseColour(colour_)) setColour(*chosen);
}

bool BackgroundPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PnBgColor && event->type() == QEvent::MouseButtonRelease) {
        // The release is taken as a click and swallowed, so nothing else handles it.
        toolkit::runCommand([this] { PnBgColorClick(); });
        return true;
    }
    if (watched == BnGoSetBG && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter on the focused Go runs the correction directly and goes no further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BnGObgClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BackgroundPanel::BnGObgClick()
{
    // running_ turns away a second start while one run is going; nothing is done without marked
    // entries.
    if (running_ || ws_.marked_count == 0) return;
    const int code = ws_.last_operation;
    // The mode is cast straight from last_operation below, so only the codes the three set-ups
    // store (5, 9, 10) may pass.
    if (code != 5 && code != 9 && code != 10) return;
    running_ = true;
    // Disabling the panel greys all its controls until the run returns.
    setEnabled(false);
    SeriesOutcome outcome;
    toolkit::runCommand([&] {
        CorrectionSettings settings;
        settings.mode = CorrectionMode(code);
        settings.factor = correctionfactor(EdFactor->text().toStdString(), ws_.decimal_comma);
        const std::uint32_t c = colour_;
        // The target takes the bytes from the high one down, the reverse of colour_'s order.
        settings.target = {std::uint8_t(c >> 16 & 0xFF), std::uint8_t(c >> 8 & 0xFF), std::uint8_t(c & 0xFF)};
        std::vector<std::string> list;
        if (host_.entries)
            for (const QString& e : host_.entries()) list.push_back(e.toStdString());
        outcome = veltran::BnGObgClick(ws_, list, settings, panelHooks(host_));
    });
    setEnabled(true);
    running_ = false;
    // Whatever was written is listed, also after a failure: the window shows it.
    if (runFinished) runFinished(outcome);
}

}  // namespace veltran
