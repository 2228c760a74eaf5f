// The enhancement and resize dialogs: controls, Test, Apply and their rules.
#include "editing/ui/enhance_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <filesystem>

#include "app/io/imagefiles.h"
#include "editing/retouch.h"
#include "engine/errors.h"
#include "engine/stacking.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"

namespace veltran {

namespace {

// Edits are capped at 52 pixels wide.
QLineEdit* edit(QWidget* parent, const char* name, const char* text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setMaximumWidth(52);
    return e;
}

QCheckBox* tick(QWidget* parent, const char* name, const char* caption, bool on)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(name);
    c->setChecked(on);
    return c;
}

std::string text(const QLineEdit* e) { return e->text().toStdString(); }

// Both dialogs are tool windows kept above the others that show without taking the focus.
void keepOnTop(QWidget* w)
{
    w->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
}

}  // namespace

// ---------------------------------------------------------------- TForm6

TForm6::TForm6(Workspace& ws, QWidget* parent) : QWidget(parent), ws_(ws)
{
    setObjectName("TForm6");
    setWindowTitle("Resize image");
    keepOnTop(this);
    auto* l = new QVBoxLayout(this);
    LBxy = new QLabel("100 X 100 pixels.", this);
    LBxy->setObjectName("LBxy");
    RBpercent = new QRadioButton("Set size as percentage of original", this);
    RBpercent->setObjectName("RBpercent");
    RBpercent->setChecked(true);
    RBwidth = new QRadioButton("Set image width to (pixels)", this);
    RBwidth->setObjectName("RBwidth");
    RBheight = new QRadioButton("Set image height to (pixels)", this);
    RBheight->setObjectName("RBheight");
    Edsize = edit(this, "Edsize", "50");
    LBnewsize = new QLabel("100 * 100 pixels.", this);
    LBnewsize->setObjectName("LBnewsize");
    for (QWidget* w : {static_cast<QWidget*>(LBxy), static_cast<QWidget*>(RBpercent), static_cast<QWidget*>(RBwidth),
                       static_cast<QWidget*>(RBheight), static_cast<QWidget*>(Edsize), static_cast<QWidget*>(LBnewsize)})
        l->addWidget(w);
    // Every typed change of the size and every click on a mode recomputes the new size. textEdited
    // fires only for typing, so text set by code does not trigger it.
    const auto again = [this] { toolkit::runCommand([this] { recompute(); }); };
    connect(Edsize, &QLineEdit::textEdited, this, again);
    for (QRadioButton* b : {RBpercent, RBwidth, RBheight}) connect(b, &QRadioButton::clicked, this, again);
}

ResizeTarget TForm6::target() const
{
    // Width wins if checked, then height; otherwise the mode is percent, which is the checked
    // default. The size stays raw text, and resizesize decides what it means.
    ResizeTarget s;
    s.mode = RBwidth->isChecked() ? ResizeTarget::Mode::Width : RBheight->isChecked() ? ResizeTarget::Mode::Height
                                                                                    : ResizeTarget::Mode::Percent;
    s.size = text(Edsize);
    return s;
}

void TForm6::recompute()
{
    // resizesize turns the current load size and the target into the new size and a zoom. The zoom
    // is stored in ws_.result_zoom, which TFormparam resets to 100 when Resize is unticked.
    LBxy->setText(QString("%1 * %2").arg(ws_.load_width).arg(ws_.load_height));
    const ResizeOutcome r = resizesize(ws_.load_width, ws_.load_height, target());
    LBnewsize->setText(QString("%1 * %2").arg(r.width).arg(r.height));
    ws_.result_zoom = r.zoom;
    raise();
}

void TForm6::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is placed against the right edge of the primary screen, 6 pixels down. With an
    // available width of 1920 and a window 300 wide, x is 1620. The size is recomputed on every
    // show.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().width() - width(), 6);
    toolkit::runCommand([this] { recompute(); });
}

// ---------------------------------------------------------------- TFormparam

TFormparam::TFormparam(Workspace& ws, TForm6* form6, QWidget* parent) : QWidget(parent), ws_(ws), form6_(form6)
{
    setObjectName("TFormparam");
    setWindowTitle("VELTRAN  Image enhancement");
    keepOnTop(this);
    build();
}

void TFormparam::build()
{
    // A grid on the left holds one row per setting, built top to bottom as row counts up. A
    // histogram column sits on the right.
    auto* top = new QHBoxLayout(this);
    auto* g = new QGridLayout;
    top->addLayout(g);
    int row = 0;
    // Adds a tick, its optional edit and its range caption on the current row, then moves to the
    // next row. A null edit or range leaves that cell empty.
    const auto line = [&](QCheckBox* box, QLineEdit* e, const char* range) {
        g->addWidget(box, row, 0);
        if (e) g->addWidget(e, row, 1);
        if (range) g->addWidget(new QLabel(range, this), row, 2);
        ++row;
    };
    CBmedian = tick(this, "CBmedian", "Median filter", false);
    EdMedian = edit(this, "EdMedian", "15");
    line(CBmedian, EdMedian, "Cut (5 - 20)");
    CBsharp = tick(this, "CBsharp", "Sharpness", false);
    Edsharp = edit(this, "Edsharp", "25");
    line(CBsharp, Edsharp, "(+/- 100)");
    Edrad = edit(this, "Edrad", "1");
    g->addWidget(new QLabel("Filter radius", this), row, 0);
    g->addWidget(Edrad, row, 1);
    g->addWidget(new QLabel("(1 - 10)", this), row++, 2);
    CBGamma = tick(this, "CBGamma", "Gamma", true);
    // The gamma default is written with a decimal comma. The text is passed on raw, and
    // enhancechain receives ws_.decimal_comma alongside it.
    Edgamma = edit(this, "Edgamma", "1,1");
    line(CBGamma, Edgamma, "(0.5 - 2.0)");
    CBbright = tick(this, "CBbright", "Brightness", false);
    Edbright = edit(this, "Edbright", "10");
    line(CBbright, Edbright, "(+/- 50)");
    CBShadow = tick(this, "CBShadow", "Shadows", true);
    EdShadows = edit(this, "EdShadows", "-5");
    line(CBShadow, EdShadows, nullptr);
    CBBrtCont = tick(this, "CBBrtCont", "Light contr.", true);
    Edcont = edit(this, "Edcont", "15");
    line(CBBrtCont, Edcont, "(+/- 100)");
    CBdrkCont = tick(this, "CBdrkCont", "Dark contr.", true);
    EdDRKCont = edit(this, "EdDRKCont", "20");
    line(CBdrkCont, EdDRKCont, nullptr);
    CBSat = tick(this, "CBSat", "", false);
    Edsat = edit(this, "Edsat", "110");
    g->addWidget(CBSat, row, 0);
    // The saturation tick has no caption of its own. A two-line label shares its cell, aligned
    // right.
    g->addWidget(new QLabel("Colour\nsaturation", this), row, 0, Qt::AlignRight);
    g->addWidget(Edsat, row, 1);
    g->addWidget(new QLabel("(0 - 200 %)", this), row++, 2);

    const char* channel[3] = {"Red", "Green", "Blue"};
    const char* offName[3] = {"CBRoff", "CBGOff", "CbBoff"};
    const char* offEdit[3] = {"EdRoff", "EdGoff", "EdBOff"};
    const char* gainName[3] = {"CBRsat", "CBGsat", "CBBsat"};
    const char* gainEdit[3] = {"EdRsat", "EdGsat", "EdBsat"};
    // One row per colour channel: an offset tick and edit, then a percent gain tick and edit,
    // spanning columns 1 and 2.
    for (int c = 0; c < 3; ++c) {
        g->addWidget(new QLabel(channel[c], this), row, 0);
        CBoff[std::size_t(c)] = tick(this, offName[c], "Offset", false);
        Edoff[std::size_t(c)] = edit(this, offEdit[c], "0");
        CBgain[std::size_t(c)] = tick(this, gainName[c], "%", false);
        Edgain[std::size_t(c)] = edit(this, gainEdit[c], "103");
        auto* h = new QHBoxLayout;
        h->addWidget(CBoff[std::size_t(c)]);
        h->addWidget(Edoff[std::size_t(c)]);
        h->addWidget(CBgain[std::size_t(c)]);
        h->addWidget(Edgain[std::size_t(c)]);
        g->addLayout(h, row++, 1, 1, 2);
    }
    g->addWidget(new QLabel("(+/- 255)   (0 - 200 %)", this), row++, 1, 1, 2);
    CBrotate = tick(this, "CBrotate", "Rotate by", false);
    Edangle = edit(this, "Edangle", "90");
    Edangle->setToolTip("negative=clockwise, positive=counter-clockwise!");
    line(CBrotate, Edangle, " ° ");
    CBMirror = tick(this, "CBMirror", "Flip", false);
    RBhori = new QRadioButton("-- vertical", this);
    RBhori->setObjectName("RBhori");
    RBhori->setChecked(true);
    RBverti = new QRadioButton("|  horizontal", this);
    RBverti->setObjectName("RBverti");
    // The flip direction buttons are hidden until Flip is ticked. The first one stays the default,
    // which settings reports as flip_rows.
    RBhori->hide();
    RBverti->hide();
    g->addWidget(CBMirror, row, 0);
    g->addWidget(RBhori, row, 1);
    g->addWidget(RBverti, row++, 2);
    CBnegativ = tick(this, "CBnegativ", "Negative ", false);
    g->addWidget(CBnegativ, row++, 0);
    CBResize = tick(this, "CBResize", "Resize image", false);
    g->addWidget(CBResize, row++, 0);
    CBAll = tick(this, "CBAll", "Apply to all marked images", false);
    g->addWidget(CBAll, row++, 0, 1, 3);
    BnTest = new QPushButton("Test", this);
    BnTest->setObjectName("BnTest");
    BnCancel = new QPushButton("Back", this);
    BnCancel->setObjectName("BnCancel");
    BnApply = new QPushButton("Apply", this);
    BnApply->setObjectName("BnApply");
    QFont bold = BnApply->font();
    bold.setBold(true);
    BnApply->setFont(bold);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BnTest);
    buttons->addWidget(BnCancel);
    buttons->addWidget(BnApply);
    g->addLayout(buttons, row++, 0, 1, 3);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Histogram", this));
    histogram = new QLabel(this);
    histogram->setObjectName("histogram");
    histogram->setFixedSize(170, 128);
    right->addWidget(histogram);
    auto* axis = new QHBoxLayout;
    axis->addWidget(new QLabel("0 ", this));
    axis->addStretch();
    axis->addWidget(new QLabel("RGB values", this));
    axis->addStretch();
    axis->addWidget(new QLabel(" 255 ", this));
    right->addLayout(axis);
    right->addStretch();
    top->addLayout(right);

    // Clamps the radius as it is typed: 0 or less becomes 1, and 12 becomes 10. Text that is no
    // number throws UserError, which is swallowed and left as typed. setText does not fire
    // textEdited again.
    connect(Edrad, &QLineEdit::textEdited, this, [this](const QString& t) {
        try {
            const int v = fieldvalue(t.toStdString());
            if (v <= 0) Edrad->setText("1");
            if (v > 10) Edrad->setText("10");
        } catch (const UserError&) {
        }
    });
    connect(CBMirror, &QCheckBox::toggled, this, [this](bool on) {
        RBhori->setVisible(on);
        RBverti->setVisible(on);
    });
    connect(CBResize, &QCheckBox::clicked, this, [this] { CBResizeClick(); });
    connect(CBnegativ, &QCheckBox::clicked, this, [this] { CBResizeClick(); });
    connect(BnTest, &QPushButton::clicked, this, [this] { toolkit::runCommand([this] { BnTestClick(); }); });
    connect(BnApply, &QPushButton::clicked, this, [this] { toolkit::runCommand([this] { BnApplyClick(); }); });
    connect(BnCancel, &QPushButton::clicked, this, [this] { BnCancelClick(); });
    // The filter raises the resize window when Test is pressed and turns Enter in the listed edits
    // into a test. The median, radius, saturation and angle edits are not listed.
    BnTest->installEventFilter(this);
    for (QLineEdit* e : {Edsharp, Edcont, EdDRKCont, Edgamma, Edbright, EdShadows, Edoff[0], Edgain[0], Edoff[1], Edgain[1],
                         Edoff[2], Edgain[2]})
        e->installEventFilter(this);
}

EnhanceSettings TFormparam::settings() const
{
    // Takes a snapshot of every control at call time, with numbers kept as typed text. The resize
    // target is read from the resize window even when Resize is unticked.
    EnhanceSettings s;
    s.median = CBmedian->isChecked();
    s.median_cut = text(EdMedian);
    s.sharp = CBsharp->isChecked();
    s.sharp_percent = text(Edsharp);
    s.radius = text(Edrad);
    s.gamma = CBGamma->isChecked();
    s.gamma_value = text(Edgamma);
    s.bright = CBbright->isChecked();
    s.bright_value = text(Edbright);
    s.shadow = CBShadow->isChecked();
    s.shadow_value = text(EdShadows);
    s.light_contrast = CBBrtCont->isChecked();
    s.light_value = text(Edcont);
    s.dark_contrast = CBdrkCont->isChecked();
    s.dark_value = text(EdDRKCont);
    s.saturation = CBSat->isChecked();
    s.saturation_value = text(Edsat);
    for (std::size_t c = 0; c < 3; ++c) {
        s.offset[c] = CBoff[c]->isChecked();
        s.offset_value[c] = text(Edoff[c]);
        s.gain[c] = CBgain[c]->isChecked();
        s.gain_value[c] = text(Edgain[c]);
    }
    s.rotate = CBrotate->isChecked();
    s.angle = text(Edangle);
    s.flip = CBMirror->isChecked();
    s.flip_rows = RBhori->isChecked();
    s.negative = CBnegativ->isChecked();
    s.resize = CBResize->isChecked();
    s.resize_target = form6_->target();
    return s;
}

void TFormparam::CBResizeClick()
{
    // Unticking resets ws_.result_zoom to 100, so a later test or apply is not scaled by a size
    // left in the resize window.
    if (CBResize->isChecked()) {
        form6_->show();
    } else {
        ws_.result_zoom = 100;
        form6_->hide();
    }
}

void TFormparam::BnTestClick()
{
    // The slide show stops first even when there is no picture source, in which case the test does
    // nothing more. An empty picture throws UserError before anything is changed.
    if (host_.stopSlideShow) host_.stopSlideShow();
    if (!host_.picture) return;
    const Image& source = host_.picture();
    if (source.empty()) throw UserError("There is no picture in the image window to enhance.");
    EnhanceOutcome out = enhancechain(source, settings(), ws_.decimal_comma, ws_.image_zoom);
    // With gamma ticked, the edit shows the gamma text returned by the chain, so the next test
    // reads back the value actually used.
    if (CBGamma->isChecked()) Edgamma->setText(QString::fromStdString(out.gamma_text));
    // The source is kept so that applyOne can tell whether the scratch picture is a test of the
    // picture shown now.
    testedSource_ = source;
    ws_.bmp_scratch = std::move(out.picture);
    ws_.result_zoom = out.result_zoom;
    // The result window sizes the picture by the picture's size before any resizing: a quarter
    // turn swaps it, a resize shows the smaller picture at its true scale.
    const std::uint16_t W = ws_.load_width, H = ws_.load_height;
    // A width change without Resize counts as a turn. If an 800 by 600 source comes back 600 wide,
    // the load size reads 600 by 800 while the result is shown, and is then restored.
    const bool turned = ws_.bmp_scratch.width() != source.width() && !CBResize->isChecked();
    if (turned) std::swap(ws_.load_width, ws_.load_height);
    if (host_.showResult) host_.showResult(ws_.bmp_scratch, ws_.result_zoom);
    ws_.load_width = W;
    ws_.load_height = H;
    raise();
    if (CBResize->isChecked()) form6_->raise();
    // The histogram is taken from the enhanced picture, not the source.
    histogram->setPixmap(QPixmap::fromImage(toolkit::toQImage(drawhistogram(veltran::histogram(ws_.bmp_scratch)))));
}

void TFormparam::BnApplyClick()
{
    if (host_.stopSlideShow) host_.stopSlideShow();
    // Hiding also hides the resize window through hideEvent. The dialog stays hidden even if the
    // overwrite question is then cancelled.
    hide();
    if (CBAll->isChecked())
        applyAll();
    else
        applyOne();
}

void TFormparam::applyOne()
{
    // Never an untested picture, nor the test of another picture than the one shown now.
    if (!host_.picture) return;
    // A missing test, or a test of a different picture, is redone first by comparing against the
    // copy that BnTestClick keeps.
    if (ws_.bmp_scratch.empty() || !(testedSource_ == host_.picture())) BnTestClick();
    const std::string loaded = ws_.loaded_file_name;
    // "asis" saves as .jpg; any other output format is used as the extension as it stands.
    const std::string extension = ws_.output_format == "asis" ? ".jpg" : ws_.output_format;
    bool numbered = true;
    const auto has = [&loaded](const char* part) { return loaded.find(part) != std::string::npos; };
    std::string name;
    // The question is asked only when the loaded name contains one of these parts and also the
    // output format text. Yes overwrites the loaded file, No falls through to a numbered name, and
    // any other answer saves nothing.
    if ((has("vn") || has("enh") || has("slice") || has("clip")) && has(ws_.output_format.c_str())) {
        switch (toolkit::askYesNoCancel(QString::fromStdString("Overwrite " + loaded + "?"))) {
        case toolkit::Answer::Yes:
            numbered = false;
            name = loaded;
            break;
        case toolkit::Answer::No:
            break;
        default:
            return;
        }
    }
    if (numbered)
        name = newnumberedname(ws_.file_prefix, extension, [this](const std::string& n) {
            std::error_code ec;
            return std::filesystem::exists(ws_.current_folder + n, ec);
        });
    // The enhanced picture carries the camera data of the file it was read from.
    std::error_code ec;
    // Metadata is taken only when the loaded file still exists as a regular file in the current
    // folder.
    if (!loaded.empty() && std::filesystem::is_regular_file(ws_.current_folder + loaded, ec))
        takesourcemetadata(ws_, ws_.current_folder + loaded);
    savejpg(ws_, ws_.bmp_scratch, name);
    // The saved picture also becomes the result picture before the host is told the saved name.
    ws_.bmp_result = ws_.bmp_scratch;
    if (host_.applied) host_.applied(ws_.last_saved_name);
}

void TFormparam::applyAll()
{
    std::vector<std::string> list;
    // Without an entries callback, the list stays empty.
    if (host_.entries) list = host_.entries();
    const EnhanceRunOutcome out = enhancemarked(ws_, list, settings(), host_.run);
    // The all-images tick is cleared after each batch, so the next Apply works on one picture
    // unless the tick is set again.
    CBAll->setChecked(false);
    // appliedAll gets the last saved name only when at least one file was saved. Left-out files
    // are reported together in one warning.
    if (!out.saved.empty() && host_.appliedAll) host_.appliedAll(out.saved.back());
    if (!out.left_out.empty())
        toolkit::showMessage({toolkit::Icon::Warning, toolkit::Buttons::Ok, QString::fromStdString(out.message())});
}

void TFormparam::BnCancelClick()
{
    if (host_.stopSlideShow) host_.stopSlideShow();
    // Back hides the dialog, and with it the resize window, then brings the image window forward.
    hide();
    if (host_.showImageWindow) host_.showImageWindow();
}

void TFormparam::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The dialog is always placed at 420, 6. The resize window reappears with it when Resize is
    // ticked.
    move(420, 6);
    if (CBResize->isChecked()) form6_->show();
}

void TFormparam::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    form6_->hide();
}

bool TFormparam::eventFilter(QObject* watched, QEvent* event)
{
    // Pressing Test raises the resize window first, so it stays above the dialog when the result
    // appears.
    if (watched == BnTest && event->type() == QEvent::MouseButtonPress) form6_->raise();
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter in a watched edit run a test and are consumed, so the edit does not
        // also handle them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            toolkit::runCommand([this] { BnTestClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace veltran
