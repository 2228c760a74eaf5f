// The rename dialog: its controls, the prefix rule of its check box and Go.
#include "app/rename_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "app/imagelist.h"
#include "app/io/rename_files.h"
#include "app/windows.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"

namespace veltran {

TForm8::TForm8(Workspace& ws, ImageList& list)
    : toolkit::ShellWindow("TForm8", "VELTRAN    Rename marked files"), ws_(ws), list_(list)
{
    // Above the other windows without taking the focus from them.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);

    Label1 = new QLabel("String to be replaced   ===>    New string", this);
    Label1->setObjectName("Label1");
    Edold = new QLineEdit("vn", this);
    Edold->setObjectName("Edold");
    EdNew = new QLineEdit(this);
    EdNew->setObjectName("EdNew");
    CBnewpname = new QCheckBox("Do with all new vn files ", this);
    CBnewpname->setObjectName("CBnewpname");
    BnGo = new QPushButton("Go", this);
    BnGo->setObjectName("BnGo");
    BnBAck = new QPushButton("Cancel / Back", this);
    BnBAck->setObjectName("BnBAck");

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Edold, 1, 0);
    grid->addWidget(EdNew, 1, 1);
    grid->addWidget(CBnewpname, 2, 0, 1, 2);
    grid->addWidget(BnGo, 3, 0);
    grid->addWidget(BnBAck, 3, 1);

    // Ticking the box and every edit of the new text both rerun CBnewpnameClick, so `file_prefix`
    // follows the text while the box stays ticked and drops back to "vn" once the box is unticked
    // or the text stops qualifying.
    connect(CBnewpname, &QCheckBox::clicked, this, [this] { CBnewpnameClick(); });
    connect(EdNew, &QLineEdit::textChanged, this, [this] { CBnewpnameClick(); });
    // Return in the new-text field does the same as Go; both run BnGoClick through
    // `toolkit::runCommand` rather than calling it directly.
    connect(EdNew, &QLineEdit::returnPressed, this, [this] { toolkit::runCommand([this] { BnGoClick(); }); });
    connect(BnGo, &QPushButton::clicked, this, [this] { toolkit::runCommand([this] { BnGoClick(); }); });
    connect(BnBAck, &QPushButton::clicked, this, [this] { hide(); });
}

void TForm8::showEvent(QShowEvent* event)
{
    if (formtotop) formtotop(this);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred across the primary screen's available width; the vertical position is a fixed 4, not
    // offset by the available area's top.
    move(screen.x() + (screen.width() - width()) / 2, 4);
    ShellWindow::showEvent(event);
}

void TForm8::CBnewpnameClick()
{
    const std::string text = EdNew->text().toStdString();
    // A text that cannot be part of a file name is never taken as the prefix; Go says why.
    ws_.file_prefix = CBnewpname->isChecked() && text > " " && safenamepart(text) ? text : "vn";
}

void TForm8::BnGoClick()
{
    const std::string oldText = Edold->text().toStdString();
    // With nothing listed, the dialog only closes. The same happens when the old text does not
    // compare at least " ", for example when it is empty.
    if (!list_.hasEntries() || list_.count() == 0 || !(oldText >= " ")) {
        hide();
        return;
    }
    // A refused request leaves the dialog open, so the text can be changed.
    const RenameOutcome out = renamemarked(ws_.current_folder, list_.lines(), oldText, EdNew->text().toStdString());
    // Only the entries reported as renamed, found by their index in the list's lines, get new
    // text; the others keep their old names in the list.
    for (const auto& r : out.renamed) list_.replaceEntry(r.index, QString::fromStdString(r.entry));
    hide();
    if (!out.failed.empty())
        toolkit::showMessage({toolkit::Icon::Warning, toolkit::Buttons::Ok, QString::fromStdString(out.message())});
}

void connectRename(Workspace& ws, Windows& windows)
{
    // Assumes `windows.form8` holds this dialog.
    auto* dialog = static_cast<TForm8*>(windows.form8);
    TForm1* form1 = windows.form1;
    // The dialog passes itself as the sender to the main window's `formtotop`.
    dialog->formtotop = [form1](QWidget* sender) { form1->formtotop(sender); };
    form1->setHandler("Renamemarkedfiles1", [dialog] {
        dialog->show();
        dialog->raise();
    });
}

}  // namespace veltran
