// The animated GIF and MPO generator dialogs and their wiring.
#include "depth3d/ui/file_generators.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include "app/io/imagefiles.h"
#include "app/io/typed_name.h"
#include "app/result_window.h"
#include "app/slideshow.h"
#include "app/windows.h"
#include "depth3d/animated_gif.h"
#include "depth3d/mpo_write.h"
#include "engine/errors.h"
#include "toolkit/messages.h"

namespace veltran {

namespace {

QLabel* label(QWidget* parent, const char* name, const char* caption)
{
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(name);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    return b;
}

// The hourglass while a generator works, also when it ends with an error.
struct BusyCursor {
    // Qt keeps override cursors on a stack, so each set must be matched by one restore; tying the
    // restore to the destructor pairs them even when an exception unwinds through the generator.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// ---------------------------------------------------------------- TForm14

TForm14::TForm14(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName("TForm14");
    setWindowTitle("VELTRAN  Animated GIF generator");
    // The tool window appears without taking the keyboard focus from the window that opened it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    Label1 = label(this, "Label1", "This will generate an animated gif image from  your slide show");
    Label2 = label(this, "Label2", "applying the settings selected under 'Options' (main window).");
    Label3 = label(this, "Label3", "Edit file name:");
    EdGifname = new QLineEdit("animated.gif", this);
    EdGifname->setObjectName("EdGifname");
    BnAniGo = button(this, "BnAniGo", "Go");
    BnAniCancel = button(this, "BnAniCancel", "Cancel/Back");
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(EdGifname, 2, 1);
    grid->addWidget(BnAniGo, 3, 0);
    grid->addWidget(BnAniCancel, 3, 1);
    // The name is read before the command runs, and the dialog closes only when `runCommand`
    // returns true; otherwise it stays open with the typed name. An unset `makeGif` does nothing,
    // and the dialog still closes.
    connect(BnAniGo, &QPushButton::clicked, this, [this] {
        const std::string name = EdGifname->text().toStdString();
        if (toolkit::runCommand([&] {
                if (makeGif) makeGif(name);
            }))
            close();
    });
    connect(BnAniCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TForm14::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred horizontally in the primary screen's available area, 4 pixels below its top: with x
    // 0, width 1920 and a dialog 400 wide, it moves to (760, 4).
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + 4);
}

void TForm14::changeEvent(QEvent* event)
{
    // Only a change that leaves this window active calls the hook, and it runs before the base
    // class handles the event.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && activated) activated();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- TForm18

TForm18::TForm18(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("TForm18");
    setWindowTitle("VELTRAN MPO generator");
    Label1 = label(this, "Label1", "This will generate an MPO file from the first 2 marked jpgs in the list.");
    LbName1 = label(this, "LbName1", "");
    LbName2 = label(this, "LbName2", "");
    Label2 = label(this, "Label2", "Edit MPO name:");
    EdMPOname = new QLineEdit(kMpoNamePlaceholder, this);
    EdMPOname->setObjectName("EdMPOname");
    BnAniGo = button(this, "BnAniGo", "Go");
    BnAniCancel = button(this, "BnAniCancel", "Cancel/Back");
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(LbName1, 1, 0, 1, 2);
    grid->addWidget(LbName2, 2, 0, 1, 2);
    grid->addWidget(Label2, 3, 0);
    grid->addWidget(EdMPOname, 3, 1);
    grid->addWidget(BnAniGo, 4, 0);
    grid->addWidget(BnAniCancel, 4, 1);
    // The result of `runCommand` is not used here, because `BnAniGoClick` closes the dialog itself
    // once it gets past its checks.
    connect(BnAniGo, &QPushButton::clicked, this, [this] { toolkit::runCommand([this] { BnAniGoClick(); }); });
    connect(BnAniCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TForm18::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The sources are worked out again on every show from the list as it is now. Without an
    // `entries` hook an empty list is used, which `mposources` judges.
    const MpoSources s = mposources(entries ? entries() : std::vector<std::string>{});
    ready_ = s.ready;
    if (ready_) {
        name1_ = s.name1;
        name2_ = s.name2;
        LbName1->setText(QString::fromStdString(s.name1));
        LbName2->setText(QString::fromStdString(s.name2));
        // A proposed name replaces the field only while it still holds the placeholder, so a name
        // the user typed survives hiding and showing the dialog again.
        if (EdMPOname->text() == kMpoNamePlaceholder) EdMPOname->setText(QString::fromStdString(mponame(s.name1, s.name2)));
    } else {
        name1_.clear();
        name2_.clear();
        LbName1->setText(kMpoNotFound);
        LbName2->clear();
        // Going back to the placeholder lets the next show with two usable sources propose a fresh
        // name.
        EdMPOname->setText(kMpoNamePlaceholder);
    }
    // Go can only be pressed with two sources, and `BnAniGoClick` checks `ready_` again for direct
    // calls.
    BnAniGo->setEnabled(ready_);
}

void TForm18::BnAniGoClick()
{
    if (!ready_) return;
    const std::string output = EdMPOname->text().toStdString();
    // A typed name stays in the folder of the images; a bad one keeps the dialog open.
    checktypedname(output);
    // An unset `fuse` counts as a failed write. Either way the dialog closes after the message.
    const bool written = fuse && fuse(name1_, name2_, output);
    if (!written) toolkit::showMessage({toolkit::Icon::Question, toolkit::Buttons::Ok, kMpoNotWritten});
    close();
}

// ---------------------------------------------------------------- wiring

void connectFileGenerators(Workspace& ws, Windows& windows)
{
    TForm1* form1 = windows.form1;
    TForm4* form4 = windows.form4;
    auto* form10 = static_cast<TForm10*>(windows.form10);
    auto* form14 = static_cast<TForm14*>(windows.form14);
    auto* form18 = static_cast<TForm18*>(windows.form18);
    // The list lives in `form1`. The lambdas below keep this pointer, and they keep `ws` by
    // reference, so both must outlive the dialogs.
    ImageList* list = &form1->imageList();

    form14->activated = [form1, form14] { form1->formtotop(form14); };
    form14->makeGif = [&ws, form1, form4, form10, list](const std::string& name) {
        const BusyCursor busy;
        std::vector<std::string> lines = list->lines();
        // The slide show timer's interval in milliseconds, divided by 10 with integer division,
        // gives the delay: 2000 ms gives 200 and 1234 ms gives 123.
        const AnimatedGifSettings settings{form1->Timer1->interval() / 10, form10->RBSlideBack->isChecked()};
        StackHooks hooks;
        // The hooks let `makeanimatedgif` load pictures, read a frame size from a file header in
        // the current folder, and insert new entries into the list at a given position.
        hooks.load = [](Workspace& w, const std::string& n) { loadimage(w, n); };
        hooks.probe = [](Workspace& w, const std::string& n) { return framesizefromheader(w.current_folder + n); };
        hooks.list_insert = [list](int position, const std::string& entry) {
            list->insertAt(position, QString::fromStdString(entry));
        };
        const AnimatedGifOutcome out = makeanimatedgif(ws, lines, name, settings, hooks);
        // The caption is refreshed before the stop check, so list inserts made by a stopped run
        // are shown too.
        list->refreshCaption();
        if (out.stopped) return;
        // The result plays from the current folder at the speed `gifspeed` derives from the same
        // delay. A warning follows only when some pictures were left out.
        form4->playAnimation(QString::fromStdString(ws.current_folder + out.name), gifspeed(settings.delay));
        if (!out.left_out.empty())
            toolkit::showMessage({toolkit::Icon::Warning, toolkit::Buttons::Ok, QString::fromStdString(out.message())});
    };
    form1->setHandler("Generateanimatedgif1", [form14] {
        form14->show();
        form14->raise();
    });

    form18->entries = [list] { return list->lines(); };
    form18->fuse = [&ws](const std::string& name1, const std::string& name2, const std::string& output) {
        // All three names are joined to the folder current at the moment Go is pressed, not when
        // the dialog was shown.
        return fusempo(ws.current_folder + name1, ws.current_folder + name2, ws.current_folder + output);
    };
    QAction* mpoItem = form1->action("Fusemarkedimages12tompofile1");
    mpoItem->setToolTip("(from 1st two [X] marked jpgs the list) ");
    // The status bar shows the same text as the tooltip.
    mpoItem->setStatusTip(mpoItem->toolTip());
    form1->setHandler("Fusemarkedimages12tompofile1", [form18] {
        form18->show();
        form18->raise();
    });
}

}  // namespace veltran
