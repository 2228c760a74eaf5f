// The colour-and-brush and clean-background dialogs: their controls and the rules between
// them. Number boxes that do not hold a valid number are refused with a message when the user
// leaves them, and the last good value comes back.
#include "editing/ui/retouch_dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/errors.h"
#include "engine/stacking.h"
#include "toolkit/messages.h"

namespace veltran {

namespace {

// A narrow number box with its starting text.
QLineEdit* edit(QWidget* parent, const char* name, const char* text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setMaximumWidth(48);
    return e;
}

QLabel* label(QWidget* parent, const char* text, const char* name = nullptr, bool bold = false)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (name) l->setObjectName(name);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Bold caption; addFinish gives red text only to Overwrite.
QPushButton* button(QWidget* parent, const char* name, const char* caption, bool red)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    if (red) b->setStyleSheet("color: red");
    return b;
}

// A whole number from lo to hi, or nothing.
std::optional<int> wholeNumber(const QString& text, int lo, int hi)
{
    // fieldvalue throws UserError for text that is not a number; that and values outside lo … hi
    // (inclusive) both give nothing. For example, "300" with 0 … 255 gives nothing.
    try {
        const int v = fieldvalue(text.toStdString());
        if (v >= lo && v <= hi) return v;
    } catch (const UserError&) {
    }
    return std::nullopt;
}

// What both dialogs end with: the brush width, the three finishing buttons and the file name.
void addFinish(QWidget* w, QVBoxLayout* top, BrushWidthGroup*& width, QPushButton*& overwrite, QPushButton*& saveNew,
               QPushButton*& back, QLabel*& fileName)
{
    // The out-parameters receive the new widgets, so each dialog's own member pointers are set by
    // this call.
    width = new BrushWidthGroup(w);
    top->addWidget(width);
    overwrite = button(w, "BnOverwrite", "Overwrite current image", true);
    saveNew = button(w, "BnSaveNew", "Save with new name", false);
    back = button(w, "BnCancel", "Back", false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(overwrite);
    buttons->addWidget(saveNew);
    buttons->addWidget(back);
    top->addLayout(buttons);
    fileName = label(w, "Label13", "Label13");
    top->addWidget(fileName);
}

void placeOnTop(QWidget* w)
{
    // A tool window that stays on top and does not take focus when shown.
    w->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
}

}  // namespace

// colour is 0xBBGGRR: the low byte is red, so PnRed's 0x0000FF shows red.
ColourPanel::ColourPanel(const char* name, std::uint32_t colour, QWidget* parent, const char* caption)
    : QLabel(caption, parent)
{
    setObjectName(name);
    setMinimumSize(22, 20);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setColour(colour);
}

void ColourPanel::setColour(std::uint32_t colour)
{
    // Only the low 24 bits are kept, and the bytes are split into red, green and blue in that
    // order.
    colour_ = colour & 0xFFFFFF;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(int(colour_ & 0xFF), int(colour_ >> 8 & 0xFF), int(colour_ >> 16 & 0xFF)));
    setPalette(p);
}

void ColourPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // The click is acted on at release, after the label's own handling, through runCommand.
    QLabel::mouseReleaseEvent(event);
    if (clicked) toolkit::runCommand(clicked);
}

BrushWidthGroup::BrushWidthGroup(QWidget* parent) : QGroupBox(" Set brush width ", parent)
{
    setObjectName("GBSetWidth");
    auto* l = new QHBoxLayout(this);
    l->addWidget(label(this, "Brush width"));
    Edbrush = edit(this, "Edbrush", "8");
    l->addWidget(Edbrush);
    auto* updown = new QWidget(this);
    updown->setObjectName("UpDown1");
    auto* v = new QVBoxLayout(updown);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    up = new QToolButton(updown);
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(updown);
    down->setArrowType(Qt::DownArrow);
    v->addWidget(up);
    v->addWidget(down);
    l->addWidget(updown);
    l->addStretch();
    connect(up, &QToolButton::clicked, this, [this] { UpDown1Click(true); });
    connect(down, &QToolButton::clicked, this, [this] { UpDown1Click(false); });
    connect(Edbrush, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Only a whole number from 1 to 999 becomes the last good text and is reported; half-typed
        // text is ignored.
        if (const auto v = wholeNumber(t, 1, 999)) {
            lastGood_ = t;
            if (changed) changed(*v);
        }
    });
    connect(Edbrush, &QLineEdit::editingFinished, this, [this] {
        if (wholeNumber(Edbrush->text(), 1, 999)) return;
        const QString typed = Edbrush->text();
        // Setting the text fires textChanged, so the restored width is reported again when it is
        // valid.
        Edbrush->setText(lastGood_);
        toolkit::error("'" + typed + "' is no brush width: type a whole number of pixels from 1 to 999.");
    });
}

// 0 when the box does not hold a valid width.
int BrushWidthGroup::value() const { return wholeNumber(Edbrush->text(), 1, 999).value_or(0); }

void BrushWidthGroup::UpDown1Click(bool upwards)
{
    // Falls back to the last good text, then to 8. Up doubles only below 256 (8 → 16, 255 → 510).
    // Down halves with integer division (9 → 4) and stops at 1.
    const int v = wholeNumber(Edbrush->text(), 1, 999).value_or(wholeNumber(lastGood_, 1, 999).value_or(8));
    if (upwards && v < 256) Edbrush->setText(QString::number(v * 2));
    if (!upwards && v > 1) Edbrush->setText(QString::number(v / 2));
}

// ---------------------------------------------------------------- TForm9

TForm9::TForm9(QWidget* parent) : QWidget(parent)
{
    setObjectName("TForm9");
    setWindowTitle("VELTRAN Define colour & brush");
    placeOnTop(this);
    auto* top = new QVBoxLayout(this);
    // One of four pages shows at a time; the order in which they are added matches the pages array
    // in bringToFront.
    front_ = new QStackedWidget(this);
    top->addWidget(front_);

    GBsetcolour = new QGroupBox(" Set colour ", this);
    GBsetcolour->setObjectName("GBsetcolour");
    auto* g = new QGridLayout(GBsetcolour);
    PnRed = new ColourPanel("PnRed", 0x0000FF, GBsetcolour, "R");
    PnGreen = new ColourPanel("PnGreen", 0x00FF00, GBsetcolour, "G");
    PnBlue = new ColourPanel("PnBlue", 0xFF0000, GBsetcolour, "B");
    EdR = edit(GBsetcolour, "EdR", "0");
    EdG = edit(GBsetcolour, "EdG", "0");
    EdB = edit(GBsetcolour, "EdB", "0");
    PnBlack = new ColourPanel("PnBlack", 0x000000, GBsetcolour);
    Pnwhite = new ColourPanel("Pnwhite", 0xFFFFFF, GBsetcolour);
    PnSilver = new ColourPanel("PnSilver", 0xC0C0C0, GBsetcolour);
    PnVar = new ColourPanel("PnVar", 0x000000, GBsetcolour);
    PnVar->setMinimumSize(48, 40);
    for (ColourPanel* p : {PnRed, PnGreen, PnBlue}) p->setToolTip("Click to switch between 0 and 255");
    PnBlack->setToolTip("Click to select black");
    Pnwhite->setToolTip("Click to select white");
    PnVar->setToolTip("Use RGB/B/W or RIGHT-click on original image to set");
    g->addWidget(PnRed, 0, 0);
    g->addWidget(EdR, 0, 1);
    g->addWidget(PnGreen, 1, 0);
    g->addWidget(EdG, 1, 1);
    g->addWidget(PnBlue, 2, 0);
    g->addWidget(EdB, 2, 1);
    g->addWidget(PnBlack, 0, 2);
    g->addWidget(Pnwhite, 1, 2);
    g->addWidget(PnSilver, 2, 2);
    g->addWidget(label(GBsetcolour, "Selected colour"), 0, 3);
    g->addWidget(PnVar, 1, 3, 2, 1);
    g->addWidget(label(GBsetcolour, "(RIGHT-click image,\nsquares, or set values)"), 3, 0, 1, 4);
    front_->addWidget(GBsetcolour);

    PnBlur = label(this, "Blur", "PnBlur");
    PnBlur->setAlignment(Qt::AlignCenter);
    PnBlur->setFrameShape(QFrame::Panel);
    front_->addWidget(PnBlur);

    GBInternal = new QGroupBox("Clone within image window", this);
    GBInternal->setObjectName("GBInternal");
    auto* in = new QGridLayout(GBInternal);
    Lxsrc = label(GBInternal, "0", "Lxsrc");
    Lysrc = label(GBInternal, "0", "Lysrc");
    Lxtarg = label(GBInternal, "0", "Lxtarg");
    Lytarg = label(GBInternal, "0", "Lytarg");
    in->addWidget(label(GBInternal, "1. RIGHT click"), 0, 0);
    in->addWidget(label(GBInternal, "2. Left click"), 0, 2);
    in->addWidget(label(GBInternal, "Target", nullptr, true), 1, 0);
    in->addWidget(label(GBInternal, "Source", nullptr, true), 1, 2);
    in->addWidget(Lxsrc, 2, 0);
    in->addWidget(label(GBInternal, "--->"), 2, 1);
    in->addWidget(Lxtarg, 2, 2);
    in->addWidget(Lysrc, 3, 0);
    in->addWidget(Lytarg, 3, 2);
    front_->addWidget(GBInternal);

    GBExternal = new QGroupBox("Clone from left to right image ", this);
    GBExternal->setObjectName("GBExternal");
    auto* ex = new QGridLayout(GBExternal);
    LbSrcX = label(GBExternal, "0", "LbSrcX");
    LbSrcy = label(GBExternal, "0", "LbSrcy");
    Lbtargx = label(GBExternal, "0", "Lbtargx");
    LbTargy = label(GBExternal, "0", "LbTargy");
    Lbdeltax = label(GBExternal, "0", "Lbdeltax");
    LbDeltay = label(GBExternal, "0", "LbDeltay");
    PaExternal = label(GBExternal, "Clone to Result image", "PaExternal");
    ex->addWidget(label(GBExternal, "(RIGHT-click positions in L and R image)"), 0, 0, 1, 4);
    ex->addWidget(label(GBExternal, "Source (left)"), 1, 0);
    ex->addWidget(LbSrcX, 1, 1);
    ex->addWidget(LbSrcy, 1, 2);
    ex->addWidget(label(GBExternal, "Target (right)"), 2, 0);
    ex->addWidget(Lbtargx, 2, 1);
    ex->addWidget(LbTargy, 2, 2);
    ex->addWidget(label(GBExternal, "dx ="), 3, 0);
    ex->addWidget(Lbdeltax, 3, 1);
    ex->addWidget(label(GBExternal, "dy ="), 3, 2);
    ex->addWidget(LbDeltay, 3, 3);
    ex->addWidget(PaExternal, 4, 0, 1, 4);
    front_->addWidget(GBExternal);

    addFinish(this, top, GBSetWidth, BnOverwrite, BnSaveNew, BnCancel, Label13);

    // Typing recomputes the colour; leaving a box checks it.
    for (QLineEdit* box : {EdR, EdG, EdB}) {
        connect(box, &QLineEdit::textChanged, this, [this] { EdRGBChange(); });
        connect(box, &QLineEdit::editingFinished, this, [this, box] { checkColourBox(box); });
    }
    // "0" becomes "255" and any other text becomes "0". The new text fires textChanged and
    // recomputes the colour.
    const auto toggle = [](QLineEdit* box) { box->setText(box->text() == "0" ? "255" : "0"); };
    PnRed->clicked = [this, toggle] { toggle(EdR); };
    PnGreen->clicked = [this, toggle] { toggle(EdG); };
    PnBlue->clicked = [this, toggle] { toggle(EdB); };
    // Each of the three setText calls recomputes the colour. Going from black to white reports
    // (255,0,0), then (255,255,0), then white, so colourChanged runs three times.
    PnBlack->clicked = [this] { setColourBoxes(0, 0, 0); };
    Pnwhite->clicked = [this] { setColourBoxes(255, 255, 255); };
    PnSilver->clicked = [this] { setColourBoxes(192, 192, 192); };

    // Centred horizontally by the size hint at construction, 4 px below the top of the primary
    // screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move((screen->availableGeometry().width() - sizeHint().width()) / 2, 4);
}

void TForm9::bringToFront(Front group)
{
    // Front's values index this array, so their order must match.
    QWidget* pages[] = {GBsetcolour, PnBlur, GBInternal, GBExternal};
    front_->setCurrentWidget(pages[int(group)]);
}

void TForm9::showParts(bool brushWidth, bool overwrite, bool saveNew)
{
    GBSetWidth->setVisible(brushWidth);
    BnOverwrite->setVisible(overwrite);
    BnSaveNew->setVisible(saveNew);
}

void TForm9::setColourBoxes(int red, int green, int blue)
{
    EdR->setText(QString::number(red));
    EdG->setText(QString::number(green));
    EdB->setText(QString::number(blue));
}

void TForm9::setFileName(const QString& name) { Label13->setText(name); }

void TForm9::EdRGBChange()
{
    // A box being typed into (empty, a sign, not yet a number from 0 to 255) leaves the colour
    // as it was; leaving the box refuses what is not a colour value.
    QLineEdit* boxes[] = {EdR, EdG, EdB};
    int v[3];
    // Returns at the first invalid box, though the boxes before it have already updated their last
    // good text.
    for (int i = 0; i < 3; ++i) {
        const auto n = wholeNumber(boxes[i]->text(), 0, 255);
        if (!n) return;
        v[i] = *n;
        lastGood_[i] = boxes[i]->text();
    }
    // Packs 0xBBGGRR. For example, (10, 20, 30) gives 10 + 5120 + 1966080 = 0x1E140A.
    PnVar->setColour(std::uint32_t(v[0]) + 256u * std::uint32_t(v[1]) + 65536u * std::uint32_t(v[2]));
    if (colourChanged) colourChanged(PnVar->colour());
}

void TForm9::checkColourBox(QLineEdit* box)
{
    if (wholeNumber(box->text(), 0, 255)) return;
    // Any box other than EdR and EdG is taken as EdB.
    const int i = box == EdR ? 0 : box == EdG ? 1 : 2;
    const QString typed = box->text();
    // Restoring fires textChanged, which recomputes the colour from the restored value.
    box->setText(lastGood_[i]);
    toolkit::error("'" + typed + "' is no colour value: type a whole number from 0 to 255.");
}

void TForm9::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // closed runs after the widget has handled the close, through runCommand.
    if (closed) toolkit::runCommand(closed);
}

// ---------------------------------------------------------------- TForm19

TForm19::TForm19(QWidget* parent) : QWidget(parent)
{
    setObjectName("TForm19");
    setWindowTitle("VELTRAN   Clean background");
    placeOnTop(this);
    auto* top = new QVBoxLayout(this);
    auto* colours = new QGridLayout;
    // Both panels start silver.
    Selectedcolour = new ColourPanel("Selectedcolour", 0xC0C0C0, this);
    PaTColour = new ColourPanel("PaTColour", 0xC0C0C0, this);
    Selectedcolour->setMinimumSize(48, 32);
    PaTColour->setMinimumSize(48, 32);
    colours->addWidget(label(this, "Selected colour"), 0, 0);
    colours->addWidget(Selectedcolour, 1, 0);
    colours->addWidget(label(this, "(Right-click image to select)"), 2, 0);
    colours->addWidget(label(this, "Background colour"), 0, 1);
    colours->addWidget(PaTColour, 1, 1);
    colours->addWidget(label(this, "(Click on one of the \nsquares to set the\nselected colour as\nbackground)"), 2, 1);
    top->addLayout(colours);
    auto* tol = new QGridLayout;
    EdTolBright = edit(this, "EdTolBright", "60");
    EdTolCol = edit(this, "EdTolCol", "45");
    tol->addWidget(label(this, "Brightness range"), 0, 0);
    tol->addWidget(EdTolBright, 0, 1);
    tol->addWidget(label(this, "Colour range"), 1, 0);
    tol->addWidget(EdTolCol, 1, 1);
    top->addLayout(tol);
    addFinish(this, top, GBSetWidth, BnOverwrite, BnSaveNew, BnCancel, Label13);

    const auto changed = [this] {
        if (coloursChanged) coloursChanged();
    };
    // Clicking either panel copies the selected colour into the background panel and reports the
    // change.
    PaTColour->clicked = [this, changed] {
        PaTColour->setColour(Selectedcolour->colour());
        changed();
    };
    Selectedcolour->clicked = PaTColour->clicked;
    for (QLineEdit* box : {EdTolBright, EdTolCol}) {
        // Every edit is reported, even invalid text; the tolerance getters then fall back to the
        // last good value.
        connect(box, &QLineEdit::textChanged, this, changed);
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            if (wholeNumber(box->text(), 0, 1020)) return;
            const QString typed = box->text();
            // Restores the value last returned by a tolerance getter, which is not necessarily the
            // last valid text typed; the new text is reported again through textChanged.
            box->setText(QString::number(box == EdTolBright ? lastBright_ : lastColour_));
            toolkit::error("'" + typed + "' is no range: type a whole number from 0 to 1020.");
        });
    }
}

// A valid box (0 … 1020) updates lastGood and returns it. Otherwise the previous lastGood comes
// back unchanged, even though this is a const method.
int TForm19::tolerance(QLineEdit* box, int& lastGood) const
{
    if (const auto v = wholeNumber(box->text(), 0, 1020)) lastGood = *v;
    return lastGood;
}

int TForm19::toleranceBrightness() const { return tolerance(EdTolBright, lastBright_); }
int TForm19::toleranceColour() const { return tolerance(EdTolCol, lastColour_); }

void TForm19::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (closed) toolkit::runCommand(closed);
}

}  // namespace veltran
