// The stacking panel: its controls, their change handlers (which keep ws.stacking in step and
// clear the reuse flags where a setting changes the loading pass) and the Go button, which
// runs the engine with the program's file input and output and its windows.
#include "app/stacking_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/io/imagefiles.h"
#include "engine/errors.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"
#include "toolkit/numbers.h"

namespace veltran {

namespace {

// Copies a field's text as typed into the settings strings; nothing is checked here, so
// ws.stacking may hold text that is not a number.
std::string text(const QLineEdit* edit) { return edit->text().toStdString(); }

// A horizontal slider with its range, start position and tool tip; the minimum width of 90 keeps
// it usable in the narrow grid columns.
QSlider* slider(QWidget* parent, const char* name, int lo, int hi, int position, const char* hint)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setValue(position);
    s->setToolTip(hint);
    s->setMinimumWidth(90);
    return s;
}

// A line edit held to 44 pixels wide, enough for a short number; the tool tip is set only when a
// hint is given.
QLineEdit* edit(QWidget* parent, const char* name, const char* initial, const char* hint = nullptr)
{
    auto* e = new QLineEdit(initial, parent);
    e->setObjectName(name);
    e->setMaximumWidth(44);
    if (hint) e->setToolTip(hint);
    return e;
}

// Serves QCheckBox and QRadioButton alike, since both take a caption and a parent and have
// setChecked.
template <class Box>
Box* box(QWidget* parent, const char* name, const char* caption, bool checked = false)
{
    auto* b = new Box(caption, parent);
    b->setObjectName(name);
    b->setChecked(checked);
    return b;
}

// Sets a field's text only when it differs, as the toolkit's edits do (no change event
// otherwise).
void setText(QLineEdit* e, const QString& t)
{
    // The check also ends the edit-slider round trips: TBsmoothChange writes EdSmooth, whose
    // handler sets TBsmooth to the same value (no valueChanged) and writes back the same text,
    // which this then skips.
    if (e->text() != t) e->setText(t);
}

}  // namespace

// The panel wraps itself in a layout only when the parent has none yet. build must come first so
// refresh has controls to fill, and the handlers are connected last, so neither the start values
// nor the first fill write anything back to the workspace.
StackingPanel::StackingPanel(Workspace& ws, QWidget* parent) : QWidget(parent), ws_(ws)
{
    setObjectName("StackingPanel");
    if (parent && !parent->layout()) {
        auto* holder = new QVBoxLayout(parent);
        holder->setContentsMargins(4, 4, 4, 4);
        holder->addWidget(this);
    }
    build();
    refresh();
    connectHandlers();
}

void StackingPanel::build()
{
    // Five columns: label, edit and slider on the left, the filter, preference and test parts in
    // columns 3 and 4.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);

    EdMinCont = edit(this, "EdMinCont", "1");
    TrackBar1 = slider(this, "TrackBar1", 0, 30, 1, "average low-contrast pixels");
    Label2 = new QLabel("Patches", this);
    Label2->setObjectName("Label2");
    EdSmooth = edit(this, "EdSmooth", "0");
    TBsmooth = slider(this, "TBsmooth", -10, 10, 0, "adjust patch size");
    RBFilter = box<QRadioButton>(this, "RBFilter", "Filter: Smart", true);
    RBFilter->setAutoExclusive(false);  // a lone choice that can be taken back
    LbFilter = new QLabel("Fixed (1...13)", this);
    LbFilter->setObjectName("LbFilter");
    EdWA = edit(this, "EdWA", "5");
    TrackBarWA = slider(this, "TrackBarWA", 1, 13, 5, "adjust filter");
    Cbhigh = box<QCheckBox>(this, "Cbhigh", "Prefer high");
    Cblow = box<QCheckBox>(this, "Cblow", "low frames");
    Edpref = edit(this, "Edpref", "30");
    TrackBarPref = slider(this, "TrackBarPref", 0, 100, 30, "adjust preference");
    EdWeightedaverage = edit(this, "EdWeightedaverage", "0", "% weighted average of pixel scores");
    CBalign = box<QCheckBox>(this, "CBalign", "Align ");
    RB1x = box<QRadioButton>(this, "RB1x", "1x", true);
    RB2x = box<QRadioButton>(this, "RB2x", "2x");
    CBAutoenhance = box<QCheckBox>(this, "CBAutoenhance", "Auto-enhance");
    CbAutosave = box<QCheckBox>(this, "CbAutosave", "Save depth map");
    CBtest4 = box<QCheckBox>(this, "CBtest4", "Test 4 filter settings");
    BnGoStack = new QPushButton("Go", this);
    BnGoStack->setObjectName("BnGoStack");
    BnGoStack->setToolTip("Start stacking procedure");
    BnBack1 = new QPushButton("Back", this);
    BnBack1->setObjectName("BnBack1");
    BnBack1->setToolTip("Back to main window");
    // The 1x/2x choice stays hidden until alignment is on; refresh and CBalignClick show it
    // together with CBalign.
    RB1x->hide();
    RB2x->hide();

    auto* noiseLabel = new QLabel("Noise suppression", this);
    auto* weightedLabel = new QLabel("Weighted average %", this);
    int row = 0;
    grid->addWidget(noiseLabel, row, 0);
    grid->addWidget(EdMinCont, row, 1);
    grid->addWidget(TrackBar1, row, 2);
    grid->addWidget(RBFilter, row, 3, 1, 2);
    ++row;
    grid->addWidget(Label2, row, 0);
    grid->addWidget(EdSmooth, row, 1);
    grid->addWidget(TBsmooth, row, 2);
    grid->addWidget(LbFilter, row, 3);
    auto* fixed = new QHBoxLayout;
    fixed->addWidget(EdWA);
    fixed->addWidget(TrackBarWA);
    grid->addLayout(fixed, row, 4);
    ++row;
    grid->addWidget(weightedLabel, row, 0);
    grid->addWidget(EdWeightedaverage, row, 1);
    grid->addWidget(Cbhigh, row, 3);
    grid->addWidget(Cblow, row, 4);
    ++row;
    auto* align = new QHBoxLayout;
    align->addWidget(CBalign);
    align->addWidget(RB1x);
    align->addWidget(RB2x);
    align->addStretch();
    grid->addLayout(align, row, 0, 1, 3);
    auto* pref = new QHBoxLayout;
    pref->addWidget(Edpref);
    pref->addWidget(TrackBarPref);
    grid->addLayout(pref, row, 3, 1, 2);
    ++row;
    grid->addWidget(CBAutoenhance, row, 0);
    grid->addWidget(CbAutosave, row, 1, 1, 2);
    grid->addWidget(CBtest4, row, 3, 1, 2);
    ++row;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BnGoStack);
    buttons->addWidget(BnBack1);
    buttons->addStretch();
    grid->addLayout(buttons, row, 0, 1, 5);

    // The Go button takes Enter and the noise and patches edits take double-clicks through
    // eventFilter below.
    for (QObject* o : {static_cast<QObject*>(BnGoStack), static_cast<QObject*>(EdMinCont), static_cast<QObject*>(EdSmooth)})
        o->installEventFilter(this);
}

void StackingPanel::refresh()
{
    const StackingSettings& s = ws_.stacking;
    // Every control's signals stay blocked until the function returns, so putting the stored
    // values back runs no change handler; otherwise the fill would uncheck the test, clear
    // stack_prepared and rewrite ws.stacking from half-filled controls.
    const QSignalBlocker blocks[] = {QSignalBlocker(EdMinCont), QSignalBlocker(TrackBar1), QSignalBlocker(EdSmooth),
                                     QSignalBlocker(TBsmooth),  QSignalBlocker(RBFilter),  QSignalBlocker(EdWA),
                                     QSignalBlocker(TrackBarWA), QSignalBlocker(Cbhigh),   QSignalBlocker(Cblow),
                                     QSignalBlocker(Edpref),    QSignalBlocker(TrackBarPref),
                                     QSignalBlocker(EdWeightedaverage), QSignalBlocker(CBalign), QSignalBlocker(RB1x),
                                     QSignalBlocker(RB2x), QSignalBlocker(CBAutoenhance), QSignalBlocker(CbAutosave),
                                     QSignalBlocker(CBtest4)};
    EdMinCont->setText(QString::fromStdString(s.noise));
    EdSmooth->setText(QString::fromStdString(s.patches));
    RBFilter->setChecked(s.smart_filter);
    EdWA->setText(QString::fromStdString(s.fixed_filter));
    TrackBarWA->setValue(s.filter_setting);
    Cbhigh->setChecked(s.prefer_high);
    Cblow->setChecked(s.prefer_low);
    Edpref->setText(QString::fromStdString(s.preference));
    EdWeightedaverage->setText(QString::number(s.weighted_percent));
    CBalign->setChecked(s.align);
    RB2x->setChecked(s.align_2x);
    RB1x->setChecked(!s.align_2x);
    CBAutoenhance->setChecked(s.auto_enhance);
    CbAutosave->setChecked(ws_.auto_save_depthmap);
    CBtest4->setChecked(s.test4);
    // Positions and shown parts follow the texts as their change handlers would set them.
    const auto value = [](const std::string& t, int fallback) {
        try {
            return fieldvalue(t);
        } catch (const UserError&) {
            return fallback;
        }
    };
    const int noise = value(s.noise, 1);
    // The slider follows the noise text only when textabove accepts it against "0" or it is
    // exactly "0", capped at the slider's 30, so a noise of 45 puts it at 30.
    if (textabove(s.noise, "0") || s.noise == "0") TrackBar1->setValue(std::min(noise, 30));
    showPatches(noise > 1);
    // The range test compares strings, not numbers, as EdSmoothChange does: "12" passes and the
    // slider stops at its 9.
    if (s.patches >= "0" && s.patches <= "99") TBsmooth->setValue(std::clamp(value(s.patches, 0), 0, 9));
    // An unreadable preference puts the slider at 30.
    TrackBarPref->setValue(std::clamp(value(s.preference, 30), 0, 100));
    for (QWidget* w : {static_cast<QWidget*>(LbFilter), static_cast<QWidget*>(EdWA), static_cast<QWidget*>(TrackBarWA)})
        w->setVisible(!s.smart_filter);
    Edpref->setVisible(s.prefer_high || s.prefer_low);
    TrackBarPref->setVisible(s.prefer_high || s.prefer_low);
    RB1x->setVisible(s.align);
    RB2x->setVisible(s.align);
}

void StackingPanel::connectHandlers()
{
    // Each handler is copied into a lambda that runs it through toolkit::runCommand; the radio,
    // auto-enhance, autosave, test and button connections below go without it.
    auto guarded = [](auto handler) { return [handler] { toolkit::runCommand(handler); }; };
    connect(EdMinCont, &QLineEdit::textChanged, this, guarded([this] { EdMinContChange(); }));
    connect(TrackBar1, &QSlider::valueChanged, this, guarded([this] { TrackBar1Change(); }));
    connect(EdSmooth, &QLineEdit::textChanged, this, guarded([this] { EdSmoothChange(); }));
    connect(TBsmooth, &QSlider::valueChanged, this, guarded([this] { TBsmoothChange(); }));
    connect(RBFilter, &QRadioButton::clicked, this, guarded([this] { RBFilterMouseUp(); }));
    connect(EdWA, &QLineEdit::textChanged, this, guarded([this] { EdWAChange(); }));
    connect(TrackBarWA, &QSlider::valueChanged, this, guarded([this] { TrackBarWAChange(); }));
    connect(Cbhigh, &QCheckBox::toggled, this, guarded([this] { CbPreferClick(Cbhigh, Cblow); }));
    connect(Cblow, &QCheckBox::toggled, this, guarded([this] { CbPreferClick(Cblow, Cbhigh); }));
    connect(Edpref, &QLineEdit::textChanged, this, guarded([this] { EdprefChange(); }));
    connect(TrackBarPref, &QSlider::valueChanged, this, guarded([this] { TrackBarPrefChange(); }));
    connect(EdWeightedaverage, &QLineEdit::textChanged, this, guarded([this] { EdWeightedaverageChange(); }));
    connect(CBalign, &QCheckBox::toggled, this, guarded([this] { CBalignClick(); }));
    // RB1x and RB2x are auto-exclusive siblings, so one switch toggles both and this runs twice;
    // it reads RB2x each time, so the outcome is the same. Clearing stack_prepared keeps the last
    // run's loading from being reused with the other scale.
    for (QRadioButton* rb : {RB1x, RB2x})
        connect(rb, &QRadioButton::toggled, this, [this] {
            ws_.stacking.align_2x = RB2x->isChecked();
            ws_.stack_prepared = false;
        });
    // These three only store the choice and leave stack_prepared as it is.
    connect(CBAutoenhance, &QCheckBox::toggled, this, [this](bool on) { ws_.stacking.auto_enhance = on; });
    connect(CbAutosave, &QCheckBox::toggled, this, [this](bool on) { ws_.auto_save_depthmap = on; });
    connect(CBtest4, &QCheckBox::toggled, this, [this](bool on) { ws_.stacking.test4 = on; });
    connect(BnGoStack, &QPushButton::clicked, this, [this] { BnGoStackClick(); });
    connect(BnBack1, &QPushButton::clicked, this, [this] {
        if (host_.back) host_.back();
    });
}

// Enter or Return on the focused Go button starts a run and is consumed. A double-click on the
// noise or patches edit is always consumed, and starts a run unless the slide show is running;
// BnGoStackClick still checks for a running run and two marked entries.
bool StackingPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == BnGoStack && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BnGoStackClick();
            return true;
        }
    }
    if ((watched == EdMinCont || watched == EdSmooth) && event->type() == QEvent::MouseButtonDblClick) {
        if (!(host_.slideShowRunning && host_.slideShowRunning())) BnGoStackClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Changing noise, patches or the fixed filter takes the four-settings test off, except while
// ws.batch_running is set; unchecking CBtest4 clears ws.stacking.test4 through its toggled
// handler.
void StackingPanel::uncheckTest4()
{
    if (!ws_.batch_running) CBtest4->setChecked(false);
}

void StackingPanel::showPatches(bool shown)
{
    Label2->setVisible(shown);
    EdSmooth->setVisible(shown);
    TBsmooth->setVisible(shown);
}

// The text is stored before the check, so an empty field is kept as typed; the slider and patches
// follow only texts that compare at or above "0" as strings. Typing 12 moves the slider to 12 and
// shows the patches; typing 45 moves it to 30, and TrackBar1Change leaves the text at 45 because
// it only writes values below 30.
void StackingPanel::EdMinContChange()
{
    ws_.stacking.noise = text(EdMinCont);
    uncheckTest4();
    if (!(EdMinCont->text() >= QStringLiteral("0"))) return;
    const int v = toolkit::toInt(EdMinCont->text());
    TrackBar1->setValue(v < 30 ? v : 30);
    showPatches(v > 1);
}

// The slider changes ws.stacking.noise only through the edit: setText fires EdMinContChange, which
// stores the text.
void StackingPanel::TrackBar1Change()
{
    if (TrackBar1->value() < 30) setText(EdMinCont, QString::number(TrackBar1->value()));
    uncheckTest4();
}

// After the string range test the text is rewritten from the number read, which fires this handler
// once more with the same text, where the nested setText finds nothing to change.
void StackingPanel::EdSmoothChange()
{
    ws_.stacking.patches = text(EdSmooth);
    uncheckTest4();
    const QString t = EdSmooth->text();
    if (!(t >= QStringLiteral("0") && t <= QStringLiteral("99"))) return;
    const int v = toolkit::toInt(t);
    TBsmooth->setValue(std::clamp(v, 0, 9));
    setText(EdSmooth, QString::number(v));
}

void StackingPanel::TBsmoothChange() { setText(EdSmooth, QString::number(TBsmooth->value())); }

// Tied to clicked, which only a user's click emits, so refresh's setChecked never runs it; the
// fixed filter controls show while the smart filter is off.
void StackingPanel::RBFilterMouseUp()
{
    ws_.stacking.smart_filter = RBFilter->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(LbFilter), static_cast<QWidget*>(EdWA), static_cast<QWidget*>(TrackBarWA)})
        w->setVisible(!RBFilter->isChecked());
}

// Empty, "0" and negative texts stop at the string test. A higher number is clamped to 1..13:
// typing 20 stores 13 in filter_setting, and when the slider actually moves to 13,
// TrackBarWAChange rewrites the edit to 13 as well.
void StackingPanel::EdWAChange()
{
    ws_.stacking.fixed_filter = text(EdWA);
    uncheckTest4();
    if (!(EdWA->text() > QStringLiteral("0"))) return;
    const int v = std::clamp(toolkit::toInt(EdWA->text()), 1, 13);
    TrackBarWA->setValue(v);
    ws_.stacking.filter_setting = v;
}

void StackingPanel::TrackBarWAChange() { setText(EdWA, QString::number(TrackBarWA->value())); }

// High and low preference exclude each other by hand: checking one unchecks the other, whose
// toggled signal re-enters with the roles swapped and changes nothing more. Both flags are then
// read back from the boxes, and the preference controls show while either is on.
void StackingPanel::CbPreferClick(QCheckBox* box, QCheckBox* other)
{
    ws_.stack_prepared = false;
    if (box->isChecked()) other->setChecked(false);
    ws_.stacking.prefer_high = Cbhigh->isChecked();
    ws_.stacking.prefer_low = Cblow->isChecked();
    const bool shown = Cbhigh->isChecked() || Cblow->isChecked();
    Edpref->setVisible(shown);
    TrackBarPref->setVisible(shown);
}

// A preference change clears stack_prepared, as the header's reuse rule asks; the slider clamps
// the number to its 0..100 range.
void StackingPanel::EdprefChange()
{
    ws_.stacking.preference = text(Edpref);
    ws_.stack_prepared = false;
    const int v = toolkit::toInt(Edpref->text());
    TrackBarPref->setValue(v);
    setText(Edpref, QString::number(v));
}

void StackingPanel::TrackBarPrefChange() { setText(Edpref, QString::number(TrackBarPref->value())); }

void StackingPanel::EdWeightedaverageChange()
{
    // Limited to 0..100: above 100 the mix would take negative shares of the result.
    const QString t = EdWeightedaverage->text();
    if (t.trimmed().isEmpty() || t.trimmed() == "-") return;  // being typed; read again at Go
    const int v = toolkit::toInt(t);
    // The exception goes out through the guarded wrapper and leaves weighted_percent at its last
    // accepted value; with 150 typed, the previous percentage stays.
    if (v < 0 || v > 100) throw UserError("The weighted average must lie between 0 and 100 %.");
    ws_.stacking.weighted_percent = v;
}

void StackingPanel::CBalignClick()
{
    ws_.stacking.align = CBalign->isChecked();
    RB1x->setVisible(CBalign->isChecked());
    RB2x->setVisible(CBalign->isChecked());
    ws_.stack_prepared = false;
}

// With fewer than two marked entries Go is disabled; otherwise it takes the focus, so Enter starts
// a run through eventFilter.
void StackingPanel::prepareShow()
{
    BnGoStack->setEnabled(ws_.marked_count > 1);
    if (BnGoStack->isEnabled()) BnGoStack->setFocus();
}

// Only the host parts that are set become hooks; the rest stay empty. The host is copied into each
// lambda, so the hooks keep working after the argument is gone.
StackHooks panelHooks(const StackingPanelHost& host)
{
    StackHooks h;
    // The frame a load replaces lends its memory to the next one.
    auto spare = std::make_shared<Image>();
    h.load = [spare](Workspace& ws, const std::string& name) {
        // Names whose extension no decoder claims are refused before anything is read.
        if (!decodesByExtension(name)) throw UnreadableFile(name, "it is not a picture file");
        loadimage(ws, name, spare.get());
    };
    // The same reading apart from the workspace, for the next frame read on a worker thread.
    h.read = [](const std::string& folder, const std::string& name) {
        if (!decodesByExtension(name)) throw UserError(name + " cannot be read: it is not a picture file.");
        return decodePictureFile(folder + name);
    };
    h.probe = [](Workspace& ws, const std::string& name) { return framesizefromheader(ws.current_folder + name); };
    h.source_metadata = [](Workspace& ws, const std::string& name) {
        takesourcemetadata(ws, ws.current_folder + name);
    };
    h.save = [](Workspace& ws, const Image& image, const std::string& name) { savejpg(ws, image, name); };
    h.write_bitmap = [](const Image& image, const std::string& path) { writeFileAtomically(path, encodeBmp(image)); };
    // Entries go into the list as the files are written, so a later failure of the same run
    // leaves them listed.
    if (host.insertEntry)
        h.list_insert = [host](int position, const std::string& entry) {
            host.insertEntry(position, QString::fromStdString(entry));
        };
    if (host.replaceEntry)
        h.list_replace = [host](int index, const std::string& entry) {
            host.replaceEntry(index, QString::fromStdString(entry));
        };
    // These three have the engine's signatures and are taken as they are; the caption and overlay
    // need their text turned into QString.
    if (host.showResultWindow) h.show_result_window = host.showResultWindow;
    if (host.showResult) h.show_result = host.showResult;
    if (host.resultCaption)
        h.result_caption = [host](const std::string& caption) { host.resultCaption(QString::fromStdString(caption)); };
    if (host.showOverlay)
        h.show_overlay = [host](const Image& picture, const std::string& t) {
            host.showOverlay(picture, QString::fromStdString(t));
        };
    return h;
}

void tellMetadataNote(Workspace& ws)
{
    // An empty note means there is nothing to tell, and no box appears.
    const std::string note = metadatanote(ws);
    if (!note.empty()) toolkit::information(QString::fromStdString(note));
}

StackHooks StackingPanel::hooks() { return panelHooks(host_); }

StackOutcome StackingPanel::runMarked()
{
    StackOutcome outcome;
    // running_ refuses a run that starts while one is going; the default outcome returned then has
    // ran false.
    if (running_ || ws_.marked_count < 2) return outcome;
    running_ = true;
    setEnabled(false);
    // The controls come back, showing what the run left in the settings, however it ends.
    struct Release {
        StackingPanel& panel;
        ~Release()
        {
            panel.setEnabled(true);
            panel.running_ = false;
            panel.refresh();
        }
    };
    {
        // The destructor runs when the block ends, also when the range check or the engine throws,
        // and the exception then goes on to the caller.
        Release release{*this};
        // The weighted average is read as the run starts.
        const int w = toolkit::toInt(EdWeightedaverage->text());
        if (w < 0 || w > 100) throw UserError("The weighted average must lie between 0 and 100 %.");
        ws_.stacking.weighted_percent = w;
        if (host_.stopSlideShow) host_.stopSlideShow();
        std::vector<std::string> list;
        if (host_.entries)
            for (const QString& e : host_.entries()) list.push_back(e.toStdString());
        outcome = veltran::BnGoStackClick(ws_, list, hooks());
    }
    // runFinished comes after the block, so the controls are already re-enabled and refreshed when
    // the host updates its windows, and it runs only when the engine reports that it ran.
    if (outcome.ran && host_.runFinished) host_.runFinished(outcome);
    return outcome;
}

void StackingPanel::BnGoStackClick()
{
    // The same test as runMarked's, so nothing, not even the metadata note, happens when no run
    // can start. The run goes through toolkit::runCommand; a message in the outcome, such as files
    // left out, is then shown as a warning.
    if (running_ || ws_.marked_count < 2) return;
    StackOutcome outcome;
    toolkit::runCommand([&] { outcome = runMarked(); });
    if (!outcome.message().empty())
        toolkit::showMessage({toolkit::Icon::Warning, toolkit::Buttons::Ok, QString::fromStdString(outcome.message())});
    tellMetadataNote(ws_);
}

}  // namespace veltran
