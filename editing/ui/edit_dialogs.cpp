// The text, scale-bar, paste and frame dialogs: their controls, captions and defaults.
#include "editing/ui/edit_dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "editing/series_edit.h"
#include "editing/ui/retouch_dialogs.h"
#include "engine/stacking.h"
#include "toolkit/font_dialog.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"

namespace veltran {

namespace {

// Colours are packed with red in the low byte, green in the next byte and blue in bits 16 to 23,
// the layout that toolkitColourOf and qcolourOf convert. The three named colours have equal bytes,
// so the order does not change them.
constexpr std::uint32_t kBlack = 0x000000, kSilver = 0xC0C0C0, kWhite = 0xFFFFFF;

// Creates a label owned by parent. The object name is set only when one is given, so the
// caption-only labels in the layouts stay unnamed.
QLabel* label(QWidget* parent, const char* text, const char* name = nullptr)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (name) l->setObjectName(name);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, const char* text)
{
    auto* e = new QLineEdit(QString::fromUtf8(text), parent);
    e->setObjectName(name);
    return e;
}

// The bold flag copies the button's current font and changes only its weight, so family and size
// stay the same. The Save and Go buttons use it.
QPushButton* button(QWidget* parent, const char* name, const char* caption, bool bold = false)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    if (bold) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    return b;
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(name);
    return c;
}

// Packs a QColor into the toolkit layout: QColor(0x12, 0x34, 0x56) gives 0x563412. Alpha is
// dropped.
std::uint32_t toolkitColourOf(const QColor& c) { return std::uint32_t(c.red()) | c.green() << 8 | c.blue() << 16; }
// The inverse of toolkitColourOf: 0x563412 gives red 0x12, green 0x34 and blue 0x56. The masks
// ignore any bits above 23.
QColor qcolourOf(std::uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

}  // namespace

// ---------------------------------------------------------------- tool windows

ToolDialog::ToolDialog(const char* className, const char* caption, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    // The window is a tool window kept above the others. WA_ShowWithoutActivating makes show()
    // leave the focus on the window that had it.
    setObjectName(className);
    setWindowTitle(QString::fromUtf8(caption));
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void ToolDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // This runs on every show, after the base handling. It centres the window horizontally on the
    // primary screen's available area, 4 pixels below its top. With an area at x 0 that is 1920
    // wide and a frame 400 wide, x is (1920 - 400) / 2 = 760. frameGeometry includes the window
    // frame, so the whole window is centred.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    move(screen.x() + (screen.width() - frameGeometry().width()) / 2, screen.y() + 4);
}

void ToolDialog::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Fires only when an activation change leaves this window active, not when it loses
    // activation, and only if activated is set.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && activated) activated();
}

void ToolDialog::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The closed callback runs on every close event, after the base handler, and is handed to
    // toolkit::runCommand rather than called directly.
    if (closed) toolkit::runCommand(closed);
}

// ---------------------------------------------------------------- Insert text

TForm11::TForm11(QWidget* parent) : ToolDialog("TForm11", "VELTRAN  Insert text", parent)
{
    // Horizontal starts checked. The two radio buttons share this parent, so Qt makes them
    // exclusive and vertical() is true only when Vertical is chosen.
    BnFont = button(this, "BnFont", "Select Font");
    RBhorizontal = new QRadioButton("Horizontal", this);
    RBhorizontal->setObjectName("RBhorizontal");
    RBhorizontal->setChecked(true);
    RBVertical = new QRadioButton("Vertical", this);
    RBVertical->setObjectName("RBVertical");
    EdText = edit(this, "EdText", "VELTRAN ");
    Label5 = label(this, "(Click on image to write) ", "Label5");
    CBTextAll = check(this, "CBTextAll", "Write on all marked images");
    BNSaveText = button(this, "BNSaveText", "Save");
    BNTextUndo = button(this, "BNTextUndo", "Undo");
    BnCloseText = button(this, "BnCloseText", " Back");

    auto* top = new QVBoxLayout(this);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(BnFont);
    row1->addWidget(RBhorizontal);
    row1->addWidget(RBVertical);
    top->addLayout(row1);
    top->addWidget(EdText);
    top->addWidget(Label5);
    top->addWidget(CBTextAll);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(BNSaveText);
    row2->addWidget(BNTextUndo);
    row2->addWidget(BnCloseText);
    top->addLayout(row2);
    // Only the font button gets a handler in this constructor. The Save, Undo and Back buttons and
    // the text edit are reached through the public pointers.
    connect(BnFont, &QPushButton::clicked, this, [this] { BnFontClick(); });
}

bool TForm11::vertical() const { return RBVertical->isChecked(); }

void TForm11::BnFontClick()
{
    toolkit::FontChoice initial;
    // The font dialog opens on the current drawing font and its colour, so confirming without a
    // change keeps the same settings.
    initial.font = QFont(QString::fromStdString(font_.name));
    initial.font.setPointSize(font_.size);
    initial.font.setBold(font_.bold);
    initial.font.setItalic(font_.italic);
    initial.font.setUnderline(font_.underline);
    initial.font.setStrikeOut(font_.strikeout);
    initial.colour = QColor(font_.colour.r, font_.colour.g, font_.colour.b);
    const auto chosen = toolkit::chooseFont(this, initial);
    // A cancelled dialog returns nothing, and font_ stays as it was.
    if (!chosen) return;
    font_.name = chosen->font.family().toStdString();
    // pointSize() is -1 for a font sized in pixels. Such a choice falls back to 12 points instead
    // of storing a negative size.
    font_.size = chosen->font.pointSize() > 0 ? chosen->font.pointSize() : 12;
    font_.bold = chosen->font.bold();
    font_.italic = chosen->font.italic();
    font_.underline = chosen->font.underline();
    font_.strikeout = chosen->font.strikeOut();
    // The braces fill the colour's members in their declared order, with the chosen blue first,
    // then green, then red.
    font_.colour = {std::uint8_t(chosen->colour.blue()), std::uint8_t(chosen->colour.green()),
                    std::uint8_t(chosen->colour.red())};
}

// ---------------------------------------------------------------- Scale bar

TForm12::TForm12(QWidget* parent) : ToolDialog("TForm12", "VELTRAN  Scale bar", parent)
{
    // The bar defaults to 105 by 10 pixels, and the target colour defaults to black.
    EdScaleX = edit(this, "EdScaleX", "105");
    EdScaleY = edit(this, "EdScaleY", "10");
    PnTarget = new ColourPanel("PnTarget", kBlack, this);
    PnTarget->setToolTip("Click to define target colour ");
    PnTarget->setMinimumSize(40, 24);
    PnBlack = new ColourPanel("PnBlack", kBlack, this);
    PnSilver = new ColourPanel("PnSilver", kSilver, this);
    PnWhite = new ColourPanel("PnWhite", kWhite, this);
    BnColour = button(this, "BnColour", "Another  colour");
    Label5 = label(this, "(Click on image to ", "Label5");
    Label6 = label(this, "draw scale bar)", "Label6");
    CBBarAll = check(this, "CBBarAll", "Apply to all marked images");
    BnSave = button(this, "BnSave", "Save", true);
    BnUndo = button(this, "BnUndo", "Undo");
    BnScaleOK = button(this, "BnScaleOK", "Back");

    auto* top = new QVBoxLayout(this);
    auto* size = new QGridLayout;
    size->addWidget(label(this, "Width"), 0, 0);
    size->addWidget(EdScaleX, 0, 1);
    size->addWidget(label(this, "Pixels"), 0, 2);
    size->addWidget(label(this, "Height"), 1, 0);
    size->addWidget(EdScaleY, 1, 1);
    top->addLayout(size);
    auto* colours = new QHBoxLayout;
    colours->addWidget(label(this, "Selected colour"));
    colours->addWidget(PnTarget);
    colours->addWidget(PnBlack);
    colours->addWidget(PnSilver);
    colours->addWidget(PnWhite);
    colours->addWidget(BnColour);
    top->addLayout(colours);
    top->addWidget(label(this, "(Click on squares or select another colour)  "));
    auto* hint = new QHBoxLayout;
    hint->addWidget(Label5);
    hint->addWidget(Label6);
    hint->addStretch();
    top->addLayout(hint);
    top->addWidget(CBBarAll);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BnSave);
    buttons->addWidget(BnUndo);
    buttons->addWidget(BnScaleOK);
    top->addLayout(buttons);

    // Each preset square captures its own pointer, so a click copies that square's colour into the
    // target panel without opening the chooser.
    for (ColourPanel* square : {PnBlack, PnSilver, PnWhite})
        square->clicked = [this, square] { PnTarget->setColour(square->colour()); };
    // Clicking the target panel and clicking the Another colour button both open the same chooser.
    PnTarget->clicked = [this] { BnColourClick(); };
    connect(BnColour, &QPushButton::clicked, this, [this] { BnColourClick(); });
}

void TForm12::BnColourClick()
{
    // The chooser opens on the target's current colour, converted from the packed layout. A
    // cancelled chooser leaves the target unchanged.
    if (const auto c = toolkit::chooseColour(this, qcolourOf(PnTarget->colour()))) PnTarget->setColour(toolkitColourOf(*c));
}

// Both sizes are parsed from the edit text each time they are asked for, so a value typed after
// the dialog opened is used on the next call.
int TForm12::barWidth() const { return fieldvalue(EdScaleX->text().toStdString()); }
int TForm12::barHeight() const { return fieldvalue(EdScaleY->text().toStdString()); }

// ---------------------------------------------------------------- Paste clipboard

TForm15::TForm15(QWidget* parent) : ToolDialog("TForm15", "Paste clipboard", parent)
{
    // This constructor only builds controls and layout and connects no button. Save, Undo, Back
    // and the all-images tick act only through the public pointers.
    Label1 = label(this, "Click on target position to draw clipboard", "Label1");
    CBAll = check(this, "CBAll", "Apply to all marked images");
    BnApply = button(this, "BnApply", "Save", true);
    BnUndo = button(this, "BnUndo", "Undo");
    BnCancel = button(this, "BnCancel", "Back");
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    top->addWidget(CBAll);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BnApply);
    buttons->addWidget(BnUndo);
    buttons->addWidget(BnCancel);
    top->addLayout(buttons);
}

// ---------------------------------------------------------------- Draw into larger frame

TForm16::TForm16(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // A plain window, not a ToolDialog: it is neither kept on top nor centred on show, and it has
    // no activated or closed callbacks. The current-value labels read 0 until something sets them.
    setObjectName("TForm16");
    setWindowTitle("Draw into larger frame");
    LbCurrX = label(this, "0", "LbCurrX");
    LbCurrY = label(this, "0", "LbCurrY");
    EdX = edit(this, "EdX", "1400");
    EdY = edit(this, "EdY", "1050");
    Pncolour = new ColourPanel("Pncolour", 0x8080FF, this);
    Pncolour->setMinimumSize(40, 24);
    PnBlack = new ColourPanel("PnBlack", kBlack, this);
    PnGrey = new ColourPanel("PnGrey", kSilver, this);
    PnWhite = new ColourPanel("PnWhite", kWhite, this);
    Lbmarked = label(this, "Marked images: 0", "Lbmarked");
    BnGo = button(this, "BnGo", "Go", true);
    BnCancel = button(this, "BnCancel", "Cancel");

    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Column 0 holds the captions, column 1 the current values under their heading, and column 2
    // the edits for the new size.
    grid->addWidget(label(this, "Current values:"), 0, 1);
    grid->addWidget(label(this, "New width"), 1, 0);
    grid->addWidget(LbCurrX, 1, 1);
    grid->addWidget(EdX, 1, 2);
    grid->addWidget(label(this, "New height"), 2, 0);
    grid->addWidget(LbCurrY, 2, 1);
    grid->addWidget(EdY, 2, 2);
    top->addLayout(grid);
    auto* colours = new QHBoxLayout;
    colours->addWidget(label(this, "Frame colour"));
    colours->addWidget(Pncolour);
    colours->addWidget(label(this, "(Click to change)"));
    colours->addWidget(PnBlack);
    colours->addWidget(PnGrey);
    colours->addWidget(PnWhite);
    top->addLayout(colours);
    top->addWidget(Lbmarked);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BnGo);
    buttons->addWidget(BnCancel);
    top->addLayout(buttons);

    // A preset or chosen colour first updates the frame panel, then is reported to colourChosen if
    // that is set.
    const auto choose = [this](std::uint32_t c) {
        setFrameColour(c);
        if (colourChosen) colourChosen(c);
    };
    PnBlack->clicked = [choose] { choose(kBlack); };
    PnGrey->clicked = [choose] { choose(kSilver); };
    PnWhite->clicked = [choose] { choose(kWhite); };
    Pncolour->clicked = [this, choose] {
        if (const auto c = toolkit::chooseColour(this, qcolourOf(Pncolour->colour()))) choose(toolkitColourOf(*c));
    };
    // Cancel only closes the window. The typed size and the frame colour stay for the next
    // opening.
    connect(BnCancel, &QPushButton::clicked, this, &QWidget::close);
}

// Only repaints the panel and does not call colourChosen. Code that keeps other panels in step can
// set the colour here without being called back.
void TForm16::setFrameColour(std::uint32_t colour) { Pncolour->setColour(colour); }

// Parsed from the edit text on each call, so the latest typed value is used.
int TForm16::newWidth() const { return fieldvalue(EdX->text().toStdString()); }
int TForm16::newHeight() const { return fieldvalue(EdY->text().toStdString()); }

void TForm16::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // shown runs on every show, after the base handler, so whatever it fills is refreshed each
    // time the window opens.
    if (shown) shown();
}

}  // namespace veltran
