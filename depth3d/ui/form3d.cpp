// The 3D dialog's controls and their handlers. Number fields keep the user's text; the run
// reads them when it needs them. Fields that take decimals are brought into the program's
// decimal notation when they lose the focus.
#include "depth3d/ui/form3d.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "engine/errors.h"
#include "engine/fieldtext.h"
#include "engine/stacking.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"

namespace veltran {

namespace {

// Every number field is capped at 52 pixels wide, and the hint becomes its tooltip only when one
// is given.
QLineEdit* edit(QWidget* parent, const char* name, const char* initial, const char* hint = nullptr)
{
    auto* e = new QLineEdit(initial, parent);
    e->setObjectName(name);
    e->setMaximumWidth(52);
    if (hint) e->setToolTip(hint);
    return e;
}

// Serves both `QRadioButton` and `QCheckBox`, which share the (caption, parent) constructor and
// `setChecked`.
template <class Box>
Box* box(QWidget* parent, const char* name, const char* caption, bool checked = false, const char* hint = nullptr)
{
    auto* b = new Box(caption, parent);
    b->setObjectName(name);
    b->setChecked(checked);
    if (hint) b->setToolTip(hint);
    return b;
}

QLabel* label(QWidget* parent, const char* caption, const char* name = nullptr)
{
    auto* l = new QLabel(caption, parent);
    if (name) l->setObjectName(name);
    return l;
}

// A colour panel: a small coloured field that reacts to a click (through the event filter).
QLabel* panel(QWidget* parent, const char* name, std::uint32_t colour)
{
    // A fixed 24×20 sunken panel. Clicks reach it only through `TForm3d::eventFilter`, because a
    // `QLabel` has no click signal.
    auto* p = new QLabel(parent);
    p->setObjectName(name);
    p->setFixedSize(24, 20);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    // Without auto-fill the label would not paint its palette's Window colour, and the panel would
    // show no colour.
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    // Colours are packed as 0x00BBGGRR: the low byte is red, the next green, then blue. 0x0000FF
    // gives pure red; the grey constants below read the same in either order.
    pal.setColor(QPalette::Window, QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)));
    p->setPalette(pal);
    return p;
}

void paint(QLabel* p, std::uint32_t colour)
{
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)));
    p->setPalette(pal);
}

std::string text(const QLineEdit* e) { return e->text().toStdString(); }

constexpr std::uint32_t kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kBlack = 0x000000;

}  // namespace

// Holds the three relief fields, which `TForm3d::settings` reads as text when a relief window is
// attached.
TFormRelief::TFormRelief(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName("TFormRelief");
    setWindowTitle("VELTRAN  Relief parameters");
    auto* g = new QGridLayout(this);
    Eddotdensity = edit(this, "Eddotdensity", "70");
    Edintensity = edit(this, "Edintensity", "80");
    EdStructureOverlay = edit(this, "EdStructureOverlay", "40");
    g->addWidget(label(this, "Dot density (%)"), 0, 0);
    g->addWidget(Eddotdensity, 0, 1);
    g->addWidget(label(this, "Shadow intensity (%)"), 1, 0);
    g->addWidget(Edintensity, 1, 1);
    g->addWidget(label(this, "(Light coming from top left)"), 2, 0, 1, 2);
    g->addWidget(label(this, "Structure overlay (%)"), 3, 0);
    g->addWidget(EdStructureOverlay, 3, 1);
    g->addWidget(label(this, "(Structure in B/W)"), 4, 0, 1, 2);
}

void TFormRelief::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window jumps back to (240, 5) every time it becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) move(240, 5);
}

TForm3d::TForm3d(Workspace& ws, QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), ws_(ws)
{
    setObjectName("TForm3d");
    setWindowTitle("VELTRAN 3D display");
    // The order matters: `connectHandlers` needs the widgets `build` creates, and `showcontrols`
    // then sets visibility from the initial ticks.
    build();
    connectHandlers();
    showcontrols();
    // Form create: at the top of the screen, centred.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move((screen->availableGeometry().width() - width()) / 2, 4);
}

void TForm3d::build()
{
    // The main controls form the left column, and the hologram group is added to the right of it
    // at the end of `build`.
    auto* top = new QHBoxLayout(this);
    auto* main = new QVBoxLayout;
    top->addLayout(main);

    // Radio buttons that share a parent widget exclude each other, so each parent here sets a
    // group. Here it is this pair; then X/Y/Z, the eight layouts in `panel3d`, Mean/Colour,
    // Mid/Bottom, and sharp/colour.
    RBrotation = box<QRadioButton>(this, "RBrotation", "Projection based on depth map", true,
                                   "3D structure dedinges by depth maps");
    RBSkeleton = box<QRadioButton>(this, "RBSkeleton", "Hologram stacking", false,
                                   "Reads structures for a pre-set rotation angle");
    auto* modes = new QHBoxLayout;
    modes->addWidget(RBrotation);
    modes->addWidget(RBSkeleton);
    modes->addStretch();
    main->addLayout(modes);

    auto* geometry = new QGridLayout;
    Edzf = edit(this, "Edzf", "40", "ratios z axis : y axis in percent");
    Edseam = edit(this, "Edseam", "1", "enlarges pixels to avoid fissures");
    Edperspect = edit(this, "Edperspect", "0", "enlarge close structures");
    LbSeam = label(this, "Enlarge pixel depth", "LbSeam");
    geometry->addWidget(label(this, "Length of Z axis \n(% of image height) "), 0, 0);
    geometry->addWidget(Edzf, 0, 1);
    geometry->addWidget(LbSeam, 1, 0);
    geometry->addWidget(Edseam, 1, 1);
    geometry->addWidget(label(this, "Perspective (%)"), 2, 0);
    geometry->addWidget(Edperspect, 2, 1);
    main->addLayout(geometry);

    auto* rotation = new QGroupBox("3-D rotation parameters ", this);
    rotation->setObjectName("GBRotation");
    auto* rot = new QGridLayout(rotation);
    Edx = edit(rotation, "Edx", "0");
    Edy = edit(rotation, "Edy", "0");
    Edz = edit(rotation, "Edz", "0");
    rot->addWidget(label(rotation, "X"), 0, 0);
    rot->addWidget(Edx, 0, 1);
    rot->addWidget(label(rotation, "Y"), 0, 2);
    rot->addWidget(Edy, 0, 3);
    rot->addWidget(label(rotation, "Z"), 0, 4);
    rot->addWidget(Edz, 0, 5);
    rot->addWidget(label(rotation, "(+/- 360°)"), 0, 6);
    CBStep = box<QCheckBox>(rotation, "CBStep", "Stepwise rotation");
    RBx = box<QRadioButton>(rotation, "RBx", "X");
    RBy = box<QRadioButton>(rotation, "RBy", "Y", true);
    RBz = box<QRadioButton>(rotation, "RBz", "Z");
    Edstep = edit(rotation, "Edstep", "1");
    LbStep = label(rotation, "°", "LbStep");
    LbStep->setToolTip("max. 3°");
    Edrepeats = edit(rotation, "Edrepeats", "6", "Repeat turning steps");
    LbRepeats = label(rotation, "Repeats", "LbRepeats");
    LbRepeats->setToolTip("Repeat turning steps");
    rot->addWidget(CBStep, 1, 0, 1, 2);
    rot->addWidget(RBx, 1, 2);
    rot->addWidget(RBy, 1, 3);
    rot->addWidget(RBz, 1, 4);
    rot->addWidget(Edstep, 2, 1);
    rot->addWidget(LbStep, 2, 2);
    rot->addWidget(LbRepeats, 2, 3);
    rot->addWidget(Edrepeats, 2, 4);
    main->addWidget(rotation);

    auto* images = new QGroupBox("Images to be generated", this);
    images->setObjectName("GBImages");
    auto* img = new QGridLayout(images);
    CB2images = box<QCheckBox>(images, "CB2images", "Stereo", true, "generate 3D-image for left and right eye");
    LbAspect = label(images, "Viewing angle ", "LbAspect");
    EdAspect = edit(images, "EdAspect", "3", "adjust to the distance of the viewer");
    LbAspectUnit = label(images, "°", "LbAspectUnit");
    LbDistance = label(images, "Distance", "LbDistance");
    EdRLshift = edit(images, "EdRLshift", "0", "Shows image behind or in front of the screen");
    cbshadow = box<QCheckBox>(images, "cbshadow", "Relief", false, "Adds shadows to intensify contours");
    img->addWidget(CB2images, 0, 0);
    img->addWidget(LbAspect, 0, 1);
    img->addWidget(EdAspect, 0, 2);
    img->addWidget(LbAspectUnit, 0, 3);
    img->addWidget(LbDistance, 0, 4);
    img->addWidget(EdRLshift, 0, 5);
    img->addWidget(cbshadow, 0, 6);

    // One container for all layout choices, so `showcontrols` can hide them with a single call
    // when stereo is off.
    panel3d = new QWidget(images);
    panel3d->setObjectName("panel3d");
    auto* p3 = new QGridLayout(panel3d);
    p3->setContentsMargins(0, 0, 0, 0);
    RBCyanred = box<QRadioButton>(panel3d, "RBCyanred", "Red-cyan  ", true);
    RBRLR = box<QRadioButton>(panel3d, "RBRLR", "[RLR]");
    RBLRL = box<QRadioButton>(panel3d, "RBLRL", "[LRL]");
    RB2sep = box<QRadioButton>(panel3d, "RB2sep", "[R]+[ L]", false, "Right and left image separate");
    RBrocking = box<QRadioButton>(panel3d, "RBrocking", "Rocking gif", false, "Right an left image flickering");
    RBRL = box<QRadioButton>(panel3d, "RBRL", "[RL]", false, "Right and left image combined");
    RBLR = box<QRadioButton>(panel3d, "RBLR", "[LR]", false, "Left and right image combinrd");
    // Its caption is blank; the stacked "[RL]" and "[LR]" labels next to it serve as its text.
    RBpanel4 = box<QRadioButton>(panel3d, "RBpanel4", "  ", false, "Combined panel  R-L + L-R");
    CBOnTop = box<QCheckBox>(panel3d, "CBOnTop", "[--]", false, "L/R or R/L on top of each other");
    CBInterlaced = box<QCheckBox>(panel3d, "CBInterlaced", "Interlaced", false,
                                  "Interlaced = lines from left and right images one by one");
    auto* panelLabels = new QVBoxLayout;
    panelLabels->setSpacing(0);
    panelLabels->addWidget(label(panel3d, "[RL]"));
    panelLabels->addWidget(label(panel3d, "[LR]"));
    auto* panelChoice = new QHBoxLayout;
    panelChoice->addWidget(RBpanel4);
    panelChoice->addLayout(panelLabels);
    p3->addWidget(RBCyanred, 0, 0);
    p3->addWidget(RBRL, 0, 1);
    p3->addWidget(RBLR, 0, 2);
    p3->addWidget(CBOnTop, 0, 3);
    p3->addWidget(CBInterlaced, 0, 4);
    p3->addWidget(RBRLR, 1, 0);
    p3->addWidget(RBLRL, 1, 1);
    p3->addLayout(panelChoice, 1, 2);
    p3->addWidget(RB2sep, 1, 3);
    p3->addWidget(RBrocking, 1, 4);
    img->addWidget(panel3d, 1, 0, 1, 7);
    main->addWidget(images);

    auto* background = new QGroupBox(" Background ", this);
    background->setObjectName("GBBackground");
    auto* bg = new QHBoxLayout(background);
    CbAverage = box<QRadioButton>(background, "CbAverage", "Mean", true);
    CBCol = box<QRadioButton>(background, "CBCol", "Colour");
    PNbg = panel(background, "PNbg", kSilver);
    PnWhite = panel(background, "PnWhite", kWhite);
    PNSilver = panel(background, "PNSilver", kSilver);
    PNBlack = panel(background, "PNBlack", kBlack);
    PBmid = new QWidget(background);
    PBmid->setObjectName("PBmid");
    auto* mid = new QHBoxLayout(PBmid);
    mid->setContentsMargins(0, 0, 0, 0);
    BGMid = box<QRadioButton>(PBmid, "BGMid", "Mid");
    BGBottom = box<QRadioButton>(PBmid, "BGBottom", "Bottom", true);
    mid->addWidget(BGMid);
    mid->addWidget(BGBottom);
    bg->addWidget(CbAverage);
    bg->addWidget(PBmid);
    bg->addWidget(CBCol);
    bg->addWidget(PNbg);
    bg->addWidget(PnWhite);
    bg->addWidget(PNSilver);
    bg->addWidget(PNBlack);
    bg->addStretch();
    main->addWidget(background);

    BnGo3D = new QPushButton("Go", this);
    BnGo3D->setObjectName("BnGo3D");
    BnGo3D->setToolTip("Start 3D-projection");
    Bn3Dback = new QPushButton("Back", this);
    Bn3Dback->setObjectName("Bn3Dback");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BnGo3D);
    buttons->addWidget(Bn3Dback);
    buttons->addStretch();
    main->addLayout(buttons);

    GBSkeleton = new QGroupBox("Hologram parameters", this);
    GBSkeleton->setObjectName("GBSkeleton");
    auto* holo = new QGridLayout(GBSkeleton);
    RBSharp = box<QRadioButton>(GBSkeleton, "RBSharp", "Based on sharp areas", true);
    RBcolor = box<QRadioButton>(GBSkeleton, "RBcolor", "Based on target colour");
    Edff2 = edit(GBSkeleton, "Edff2", "2");
    EdMincont = edit(GBSkeleton, "EdMincont", "10");
    CBExportLayers = box<QCheckBox>(GBSkeleton, "CBExportLayers", "Export Layers");
    // The panel is painted with `targetColour_` as it stands when `build` runs.
    PnTarget = panel(GBSkeleton, "PnTarget", targetColour_);
    Edtolerance = edit(GBSkeleton, "Edtolerance", "20");
    auto* radiusLabel = label(GBSkeleton, "Filter radius");
    auto* contrastLabel = label(GBSkeleton, "Minimum contrast");
    LbTolerance = label(GBSkeleton, "Tolerance");
    // Kept so `RBSharpClick` can hide these labels along with their fields.
    hologramLabels_ = {radiusLabel, contrastLabel};
    holo->addWidget(RBSharp, 0, 0, 1, 2);
    holo->addWidget(RBcolor, 1, 0, 1, 2);
    holo->addWidget(radiusLabel, 2, 0);
    holo->addWidget(Edff2, 2, 1);
    holo->addWidget(contrastLabel, 3, 0);
    holo->addWidget(EdMincont, 3, 1);
    holo->addWidget(PnTarget, 4, 0);
    holo->addWidget(LbTolerance, 5, 0);
    holo->addWidget(Edtolerance, 5, 1);
    holo->addWidget(CBExportLayers, 6, 0, 1, 2);
    top->addWidget(GBSkeleton);
    // Called once by hand because the `toggled` connection is only made later, in
    // `connectHandlers`.
    RBSharpClick();

    // The filter runs the projection on Return/Enter in these objects, and turns mouse releases on
    // the colour panels into clicks.
    for (QObject* o : {static_cast<QObject*>(Edx), static_cast<QObject*>(Edy), static_cast<QObject*>(Edz),
                       static_cast<QObject*>(Edzf), static_cast<QObject*>(Edseam), static_cast<QObject*>(BnGo3D),
                       static_cast<QObject*>(PNbg), static_cast<QObject*>(PnWhite), static_cast<QObject*>(PNSilver),
                       static_cast<QObject*>(PNBlack), static_cast<QObject*>(PnTarget)})
        o->installEventFilter(this);
}

void TForm3d::connectHandlers()
{
    // Fields that take decimals get the program's notation when the user leaves them.
    for (QLineEdit* e : {Edx, Edy, Edz, Edzf, EdRLshift, Edstep})
        connect(e, &QLineEdit::editingFinished, this,
                [this, e] { e->setText(QString::fromStdString(numbertext(text(e), ws_.decimal_comma))); });
    // The viewing angle is rewritten as it changes; a sign or an empty field is still being typed.
    connect(EdAspect, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString trimmed = t.trimmed();
        if (trimmed.isEmpty() || trimmed == "-" || trimmed == "+") return;
        const QString n = QString::fromStdString(numbertext(t.toStdString(), ws_.decimal_comma));
        // The text is only set when the notation really changes it, which spares needless resets
        // of the field while typing.
        if (n != t) EdAspect->setText(n);
    });
    connect(EdAspect, &QLineEdit::editingFinished, this,
            [this] { EdAspect->setText(QString::fromStdString(numbertext(text(EdAspect), ws_.decimal_comma))); });
    // `textChanged` also fires for text set by code, so every change of the repeats field
    // re-derives the stepwise tick.
    connect(Edrepeats, &QLineEdit::textChanged, this, [this] { EdrepeatsChange(); });
    connect(CBStep, &QCheckBox::toggled, this, [this] { CBStepClick(); });
    // `toggled` fires both for the button being turned off and for the one turned on, so one click
    // can run `showcontrols` twice; it only reads state, so this is harmless.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{RBrotation, RBSkeleton, CB2images, RBCyanred, RB2sep,
                                                                      RBRL, RBLR, RBpanel4, CbAverage, CBCol, RBRLR,
                                                                      RBLRL, RBrocking})
        connect(b, &QAbstractButton::toggled, this, [this] { showcontrols(); });
    connect(CBInterlaced, &QCheckBox::toggled, this, [this](bool on) {
        // Interlacing implies stacking, so ticking it also ticks "[--]".
        if (on) CBOnTop->setChecked(true);
    });
    connect(RBSharp, &QRadioButton::toggled, this, [this] { RBSharpClick(); });
    connect(cbshadow, &QCheckBox::toggled, this, [this](bool on) {
        // With no relief window attached, the tick only changes the setting.
        if (relief_) relief_->setVisible(on);
    });
    connect(BnGo3D, &QPushButton::clicked, this, [this] { BnGo3DClick(); });
    connect(Bn3Dback, &QPushButton::clicked, this, [this] { close(); });
    // Sets the initial visibility of the step controls from the default tick.
    CBStepClick();
}

void TForm3d::showcontrols()
{
    PBmid->setVisible(CbAverage->isChecked());
    const bool hologram = RBSkeleton->isChecked();
    GBSkeleton->setVisible(hologram);
    // The width grows from 610 to 760 to make room for the hologram group, and the height stays as
    // it is.
    resize(hologram ? 760 : 610, height());
    const bool stereo = CB2images->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(LbAspect), static_cast<QWidget*>(EdAspect),
                       static_cast<QWidget*>(LbAspectUnit), panel3d, static_cast<QWidget*>(LbDistance),
                       static_cast<QWidget*>(EdRLshift)})
        w->setVisible(stereo);
    LbSeam->setVisible(RBrotation->isChecked());
    Edseam->setVisible(RBrotation->isChecked());
    const bool colour = CBCol->isChecked();
    for (QWidget* w : {PNbg, PnWhite, PNSilver, PNBlack}) w->setVisible(colour);
    // The stacking and interlace ticks apply only to [RL] and [LR]. They are cleared for every
    // other layout, so `settings` never reports them with another one.
    const bool pair = RBRL->isChecked() || RBLR->isChecked();
    CBOnTop->setVisible(pair);
    CBInterlaced->setVisible(pair);
    if (!pair) {
        CBOnTop->setChecked(false);
        CBInterlaced->setChecked(false);
    }
    if (CBInterlaced->isChecked()) CBOnTop->setChecked(true);
}

void TForm3d::EdrepeatsChange()
{
    // Any number but 0 (on its low 16 bits) asks for a stepwise run.
    try {
        const int n = fieldvalue(text(Edrepeats));
        // Uses `fieldvalue`: "6" ticks the box, "0" clears it, and 65536 clears it too, because
        // its low 16 bits are 0. Ticking goes on through `toggled` to `CBStepClick`.
        CBStep->setChecked((n & 0xFFFF) != 0);
    } catch (const UserError&) {
        // Text that `fieldvalue` rejects clears the tick rather than letting the error escape the
        // signal.
        CBStep->setChecked(false);
    }
}

void TForm3d::CBStepClick()
{
    const bool on = CBStep->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(RBx), static_cast<QWidget*>(RBy), static_cast<QWidget*>(RBz),
                       static_cast<QWidget*>(Edstep), static_cast<QWidget*>(LbStep),
                       static_cast<QWidget*>(Edrepeats), static_cast<QWidget*>(LbRepeats)})
        w->setVisible(on);
}

void TForm3d::RBSharpClick()
{
    const bool colour = RBcolor->isChecked();
    PnTarget->setVisible(colour);
    Edtolerance->setVisible(colour);
    LbTolerance->setVisible(colour);
    const bool sharp = RBSharp->isChecked();
    for (QWidget* w : hologramLabels_) w->setVisible(sharp);
    Edff2->setVisible(sharp);
    EdMincont->setVisible(sharp);
}

void TForm3d::setBackgroundColour(std::uint32_t colour)
{
    // `settings` reads `bgColour_`, not the panel, so both must be set together.
    bgColour_ = colour;
    paint(PNbg, colour);
}

void TForm3d::setTargetColour(std::uint32_t colour)
{
    targetColour_ = colour;
    paint(PnTarget, colour);
}

void TForm3d::PNbgClick()
{
    // When the `chooseColour` hook is set it takes over, with false for the background and true
    // for the target colour (see `eventFilter`).
    if (chooseColour) return chooseColour(false);
    const QColor initial(int(bgColour_ & 0xFF), int(bgColour_ >> 8 & 0xFF), int(bgColour_ >> 16 & 0xFF));
    if (const auto c = toolkit::chooseColour(this, initial))
        setBackgroundColour(std::uint32_t(c->red()) | std::uint32_t(c->green()) << 8 | std::uint32_t(c->blue()) << 16);
}

// Number fields are copied as raw text, and parsing is left to the run.
View3DSettings TForm3d::settings() const
{
    View3DSettings s;
    s.hologram = RBSkeleton->isChecked();
    s.zaxis = text(Edzf);
    s.seam = text(Edseam);
    s.perspective = text(Edperspect);
    s.x = text(Edx);
    s.y = text(Edy);
    s.z = text(Edz);
    s.stepwise = CBStep->isChecked();
    // Y is taken whenever neither X nor Z is set, matching its default tick.
    s.step_axis = RBx->isChecked() ? StepAxis::X : RBz->isChecked() ? StepAxis::Z : StepAxis::Y;
    s.step = text(Edstep);
    s.repeats = text(Edrepeats);
    s.stereo = CB2images->isChecked();
    s.viewing_angle = text(EdAspect);
    s.distance = text(EdRLshift);
    s.relief = cbshadow->isChecked();
    // Only one layout button can be on; "Red-cyan" matches none of the tests and ends as
    // `Anaglyph`.
    s.layout = RBRL->isChecked()        ? StereoLayout::RL
               : RBLR->isChecked()      ? StereoLayout::LR
               : RBRLR->isChecked()     ? StereoLayout::RLR
               : RBLRL->isChecked()     ? StereoLayout::LRL
               : RBpanel4->isChecked()  ? StereoLayout::Panel4
               : RB2sep->isChecked()    ? StereoLayout::Separate
               : RBrocking->isChecked() ? StereoLayout::Rocking
                                        : StereoLayout::Anaglyph;
    s.on_top = CBOnTop->isChecked();
    s.interlaced = CBInterlaced->isChecked();
    s.colour_background = CBCol->isChecked();
    s.background_colour = bgColour_;
    s.sink_low_contrast = BGBottom->isChecked();
    s.hologram_colour = RBcolor->isChecked();
    s.filter_radius = text(Edff2);
    s.min_contrast = text(EdMincont);
    s.tolerance = text(Edtolerance);
    s.target_colour = targetColour_;
    s.export_layers = CBExportLayers->isChecked();
    // Without a relief window the three relief fields keep the values `View3DSettings` starts
    // with.
    if (relief_) {
        s.relief_density = text(relief_->Eddotdensity);
        s.relief_intensity = text(relief_->Edintensity);
        s.relief_overlay = text(relief_->EdStructureOverlay);
    }
    return s;
}

void TForm3d::applyFields(const View3DSettings& s)
{
    Edx->setText(QString::fromStdString(s.x));
    Edy->setText(QString::fromStdString(s.y));
    Edz->setText(QString::fromStdString(s.z));
    // The relief leaves "Colour" ticked with a grey background.
    if (s.colour_background) CBCol->setChecked(true);
    // The background colour is written back on every run, both into `bgColour_` and into its
    // panel.
    setBackgroundColour(s.background_colour);
}

void TForm3d::BnGo3DClick()
{
    // Return in a field, the Go button and the Enter key all lead here, so the flag and the
    // disabled window stop a second run from starting inside the first.
    if (running_) return;
    running_ = true;
    setEnabled(false);
    View3DSettings s = settings();
    View3DOutcome out;
    const bool done = toolkit::runCommand([&] {
        std::vector<std::string> list;
        if (host_.entries) list = host_.entries();
        out = veltran::BnGo3DClick(ws_, s, list, host_.hooks);
    });
    // The angles as the run left them (normalised, stepped), also after an error.
    applyFields(s);
    setEnabled(true);
    running_ = false;
    // A message is shown even when the command failed, as long as the run left one.
    if (!out.message.empty()) toolkit::information(QString::fromStdString(out.message));
    // The host hears of the result only when the command finished without error and the run
    // actually took place.
    if (done && out.ran && host_.runFinished) host_.runFinished(out);
}

void TForm3d::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // With the focus on Go, the event filter turns Return into a run at once.
    BnGo3D->setFocus();
    showcontrols();
}

void TForm3d::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open while a run is in progress; this also holds for
    // Escape and Back.
    if (running_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    // The main window is shown again only once the close has been accepted.
    if (host_.showMainWindow) host_.showMainWindow();
}

void TForm3d::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The help page name follows the language number: language 2 gives "form3d_2.htm".
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ws_.help_page = "form3d_" + std::to_string(ws_.help_language_number) + ".htm";
}

void TForm3d::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        BnGo3DClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TForm3d::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The field's own notation first, as leaving it would.
            if (auto* e = qobject_cast<QLineEdit*>(watched)) emit e->editingFinished();
            BnGo3DClick();
            // Returning true consumes the key, so neither the watched widget nor `keyPressEvent`
            // starts a second run.
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // Panel clicks happen on mouse release. White, silver and black set the background
        // directly, while the first panel opens a colour choice.
        if (watched == PNbg) PNbgClick();
        else if (watched == PnWhite) setBackgroundColour(kWhite);
        else if (watched == PNSilver) setBackgroundColour(kSilver);
        else if (watched == PNBlack) setBackgroundColour(kBlack);
        else if (watched == PnTarget && chooseColour) {
            chooseColour(true);
        } else if (watched == PnTarget) {
            const QColor initial(int(targetColour_ & 0xFF), int(targetColour_ >> 8 & 0xFF), int(targetColour_ >> 16 & 0xFF));
            // Same as the background choice: a cancelled dialog keeps the target colour, and a
            // chosen one is packed and painted.
            if (const auto c = toolkit::chooseColour(this, initial)) {
                targetColour_ = std::uint32_t(c->red()) | std::uint32_t(c->green()) << 8 | std::uint32_t(c->blue()) << 16;
                paint(PnTarget, targetColour_);
            }
        }
    }
    // Events other than Return/Enter presses are passed on to the base filter, so the watched
    // widgets still receive them.
    return QWidget::eventFilter(watched, event);
}

}  // namespace veltran
