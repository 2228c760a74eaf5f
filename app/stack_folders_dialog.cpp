// The subfolder batch dialog and the batch run it starts: each marked subfolder's pictures go
// into the image list in turn and the stacking panel's Go stacks them into the upper folder.
#include "app/stack_folders_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/io/folder_listing.h"
#include "app/stacking_panel.h"
#include "app/windows.h"
#include "engine/errors.h"
#include "engine/subfolder_batch.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"

namespace veltran {

namespace {

const char* const kHelpText =
    "This routine stacks the images in the 1st level subfolders of the current folder "
    "(not the images in the current folder itself).\n"
    "Each selected subfolder shall contain only the image files of one stack.\n"
    "Files beginning with \"vn\" are ignored.\n"
    "The current stacking parameters are applied: set them (\"Set stacking params\") before \"Go\".\n"
    "The results are saved in the upper-level folder.\n"
    "Select the subfolders by double-clicking.";

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Ends the folder with '/' unless it is empty or already ends with one; an empty name stays empty.
std::string withDelimiter(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

TFormStackFolders::TFormStackFolders(Workspace& ws)
    : toolkit::ShellWindow("TFormStackFolders", "VELTRAN  Stack multiple subfolders"), ws_(ws)
{
    Label1 = new QLabel("Current folder: ", this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel("1st level subfolders (un/mark by double-clicking or toggle all): ", this);
    Label2->setObjectName("Label2");
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    Memo1 = new QPlainTextEdit(kHelpText, this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    BnSelectDir = button(this, "BnSelectDir", "Select upper-level folder");
    BnSelectAll = button(this, "BnSelectAll", "Toggle marks");
    Button1 = button(this, "Button1", "Set stacking params");
    BnBack = button(this, "BnBack", "Cancel");
    StackSubFoldersGo = button(this, "StackSubFoldersGo", "Go");

    auto* lists = new QHBoxLayout;
    lists->addWidget(ListBox1, 3);
    lists->addWidget(Memo1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BnSelectDir, BnSelectAll, Button1, BnBack, StackSubFoldersGo}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    resize(640, 360);

    // Only "Select upper-level folder" and "Go" run through toolkit::runCommand; each wrapper
    // moves its function into the slot it returns.
    auto guarded = [](std::function<void()> f) { return [f = std::move(f)] { toolkit::runCommand(f); }; };
    connect(BnSelectDir, &QPushButton::clicked, this, guarded([this] { BnSelectDirClick(); }));
    connect(BnSelectAll, &QPushButton::clicked, this, [this] { BnSelectAllClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (showStackingParameters) showStackingParameters();
    });
    connect(BnBack, &QPushButton::clicked, this, [this] { hide(); });
    connect(StackSubFoldersGo, &QPushButton::clicked, this, guarded([this] { StackSubFoldersGoClick(); }));
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ListBox1DblClick(ListBox1->row(item)); });
}

void TFormStackFolders::showEvent(QShowEvent* event)
{
    // Every showing rescans ws_.current_folder. Marks set before the dialog was hidden are lost,
    // and a folder picked with BnSelectDir is replaced.
    move(20, 20);
    toolkit::runCommand([this] { ScanDir(ws_.current_folder); });
    ShellWindow::showEvent(event);
}

void TFormStackFolders::ScanDir(const std::string& folder)
{
    // upper_ is set before the empty check, so an empty folder leaves the dialog with no upper
    // folder and an empty list.
    upper_ = withDelimiter(folder);
    Label1->setText("Current folder: " + QString::fromStdString(shortfoldertext(folder)));
    Label2->setText("1st level subfolders (un/mark by double-clicking or toggle all): ");
    ListBox1->clear();
    // The count is rebuilt along with the list, so after a scan it equals the number of rows
    // listed.
    ws_.marked_folder_count = 0;
    if (folder.empty()) return;
    // The scan lists the folders unmarked, then toggles every mark.
    for (const std::string& entry : subfolderentries(subfoldernames(upper_))) {
        ListBox1->addItem(QString::fromStdString(entry));
        ++ws_.marked_folder_count;
    }
}

std::vector<std::string> TFormStackFolders::entries() const
{
    std::vector<std::string> out;
    // Every row in order, marked or not, with its mark as displayed.
    for (int i = 0; i < ListBox1->count(); ++i) out.push_back(ListBox1->item(i)->text().toStdString());
    return out;
}

void TFormStackFolders::BnSelectDirClick()
{
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Folder;
    request.folder = QString::fromStdString(upper_);
    const QStringList chosen = toolkit::chooseFiles(this, request);
    // A cancelled choice keeps the current listing.
    if (chosen.isEmpty()) return;
    // The choice stays the dialog's until Go: the image list keeps naming files of its own
    // folder in the meantime.
    ScanDir(chosen.first().toStdString());
}

void TFormStackFolders::BnSelectAllClick()
{
    // Each row is toggled, not set: with rows 1 and 3 of 3 marked, the result is only row 2
    // marked.
    for (int i = 0; i < ListBox1->count(); ++i) ListBox1DblClick(i);
}

void TFormStackFolders::ListBox1DblClick(int row)
{
    // A row outside the list, such as −1 for an item no longer in it, is ignored.
    if (row < 0 || row >= ListBox1->count()) return;
    QListWidgetItem* item = ListBox1->item(row);
    const std::string flipped = flipfoldermark(item->text().toStdString());
    item->setText(QString::fromStdString(flipped));
    // The count follows the entry's new state: one up when it became marked, one down when it lost
    // its mark.
    ws_.marked_folder_count += entrymarked(flipped) ? 1 : -1;
}

void TFormStackFolders::StackSubFoldersGoClick()
{
    const int marked = ws_.marked_folder_count;
    // The count is cleared before the run, so Go with no marked folder does nothing, and a second
    // Go does nothing until marks are toggled again.
    ws_.marked_folder_count = 0;
    if (marked > 0 && stackfolders) stackfolders(entries());
}

namespace {

// `stackfolders` of the main window with its image list and the stacking panel.
void runBatch(Workspace& ws, Windows& windows, TFormStackFolders* dialog, const std::vector<std::string>& entries)
{
    TForm1* form1 = windows.form1;
    ImageList& list = form1->imageList();
    // The engine's stackfolders receives three hooks: one clears the image list, one fills it from
    // w.current_folder, and one stacks the marked pictures with the stacking panel.
    BatchHooks hooks;
    hooks.clear = [&list](Workspace&) { list.clear(); };
    hooks.fill = [&list, form1](Workspace& w) {
        for (const std::string& name : subfolderpictures(w.current_folder)) list.appendMarked(QString::fromStdString(name));
        // With fewer than two marked pictures the first one is not loaded.
        if (w.marked_count < 2) return;
        // A first picture that cannot be shown is named by the run that leaves it out.
        try {
            form1->afterloading();
        } catch (const UserError&) {
        }
    };
    hooks.stack = [form1](Workspace&) { return form1->stackingPanel->runMarked(); };

    // The run starts from the upper folder the dialog scanned, not from the image list's folder.
    ws.current_folder = dialog->upperFolder();
    dialog->setEnabled(false);  // no second Go while this batch runs
    BatchOutcome out;
    try {
        out = stackfolders(ws, entries, hooks);
    } catch (...) {
        dialog->setEnabled(true);
        throw;
    }
    dialog->setEnabled(true);
    // After a finished run the dialog hides and the image list is emptied; a warning appears only
    // when the outcome carries a message.
    dialog->hide();
    list.clear();
    const std::string message = out.message();
    if (!message.empty())
        toolkit::showMessage({toolkit::Icon::Warning, toolkit::Buttons::Ok, QString::fromStdString(message)});
    // The open dialog starts in the upper-level folder, where the results are.
    form1->action("SelectPictures1")->trigger();
}

}  // namespace

void connectStackFolders(Workspace& ws, Windows& windows)
{
    auto* dialog = static_cast<TFormStackFolders*>(windows.formStackFolders);
    TForm1* form1 = windows.form1;
    // ws and windows are captured by reference and must outlive the dialog.
    dialog->stackfolders = [&ws, &windows, dialog](const std::vector<std::string>& entries) {
        runBatch(ws, windows, dialog, entries);
    };
    // "Set stacking params" triggers the main window's own menu action, so it behaves as that menu
    // item does.
    dialog->showStackingParameters = [form1] { form1->action("Setstackingparameters1")->trigger(); };
    form1->setHandler("Stackmultiplesubfolders1", [dialog] {
        dialog->show();
        dialog->raise();
    });
}

}  // namespace veltran
