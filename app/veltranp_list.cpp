// The main window's image-list commands: adding, marking, reordering, removing and deleting
// entries, the reaction to clicks and keys, and the keep-or-delete question at closing.
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <cmath>

#include "app/io/imagefiles.h"
#include "app/settings.h"
#include "engine/errors.h"
#include "app/veltranp.h"
#include "app/windows.h"
#include "app/result_window.h"
#include "editing/ui/image_window.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"

namespace veltran {

namespace {
// The first filter joins the extensions of all later entries, so one choice in the open dialog
// shows every file the list can take.
const QStringList kOpenFilters = {
    "All (gif, jpg, jpeg,jps, bmp, tif, tiff, raw) (*.jpg *.jpeg *.jps *.bmp *.gif *.tif *.tiff *.png *.dng *.cr2 *.nef *.mpo)",
    "JPG Images (jpg, jpeg,jps) (*.jpg *.jpeg *.jps)",
    "Bitmaps (bmp) (*.bmp)",
    "GIF Images (gif) (*.gif)",
    "PNG images (png) (*.png)",
    "TIFF images (tif, tiff) (*.tif *.tiff)",
    "RAW images (dng; cr2; nef) (*.dng *.cr2 *.nef)",
    "MPO files (*.mpo)",
};

// Gives the absolute folder with a trailing slash, the same form ws_.current_folder is stored in,
// so the two compare as plain strings; e.g. "/pics/a.jpg" gives "/pics/".
QString folderOf(const QString& path)
{
    QString f = QFileInfo(path).absolutePath();
    if (!f.endsWith('/')) f += '/';
    return f;
}
}  // namespace

void TForm1::SelectPictures1Click()
{
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::OpenFiles;
    request.folder = QString::fromStdString(ws_.current_folder);
    request.filters = kOpenFilters;
    const QStringList chosen = toolkit::chooseFiles(this, request);
    // A cancelled dialog returns an empty list and leaves the list as it was.
    if (chosen.isEmpty()) return;
    addImages(chosen);
}

void TForm1::addImages(const QStringList& paths)
{
    if (paths.isEmpty()) return;
    // Same-folder rule: the list holds the files of one folder.
    if (list_->showsPlaceholder()) {
        // While the list only shows its placeholder text, that text is removed so it is not kept
        // beside the new entries.
        ListBox1->clear();
    } else if (list_->count() > 0 && folderOf(paths.first()) != QString::fromStdString(ws_.current_folder)) {
        // Only the first path's folder is compared; any answer but Yes drops the whole addition
        // and keeps the old list.
        if (toolkit::askYesCancel("Images must be located in the same folder.\rDo you want to clear the current list?") !=
            toolkit::Answer::Yes)
            return;
        Clearlist1Click();
    }
    // Tool windows and stacking panels are hidden before the list changes.
    formtotop(this);
    if (onImagesAdding) onImagesAdding();

    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        // Only the test is case-blind; the stem keeps its case, so "Pair.MPO" becomes
        // "Pair_mpo1.jpg" and "Pair_mpo2.jpg".
        if (name.toLower().endsWith(".mpo")) {
            const QString stem = name.left(name.size() - 4);
            if (splitMpo) splitMpo(path);
            // Both half names are entered even when no splitter is hooked in; addIfNew skips a
            // name already in the list.
            list_->addIfNew(listrules::markedEntry(stem + "_mpo1.jpg"));
            list_->addIfNew(listrules::markedEntry(stem + "_mpo2.jpg"));
        } else {
            list_->addIfNew(listrules::markedEntry(name));
        }
    }

    // The folder is stored, and written to the settings file, only when something is marked;
    // otherwise the caption shows zero files.
    if (ws_.marked_count > 0) {
        ws_.current_folder = folderOf(paths.first()).toStdString();
        writeLastFolder(settingsPath_, QString::fromStdString(ws_.current_folder));
    } else {
        GBFiles->setTitle("0 file(s)");
    }
    ws_.last_operation = 0;
    afterloading();
}

void TForm1::afterloading()
{
    // Sorting runs only with more than one marked entry and the sort option on.
    if (ws_.marked_count > 1 && ws_.sort_on_load) list_->sort();

    // The list has changed, so an earlier result, a prepared stack and a prepared background no
    // longer apply.
    setResultCommandsEnabled(false);
    ws_.stack_prepared = false;
    ws_.background_prepared = false;
    hidePanels();

    if (!list_->hasEntries()) {
        list_->refreshCaption();
        return;
    }
    // When results are saved in the original format, the first entry sets that format; an empty
    // answer keeps the current one.
    if (action("Saveasis1")->text().contains("Original")) {
        const QString format = listrules::formatFromEntry(list_->entry(0));
        if (!format.isEmpty()) ws_.output_format = format.toStdString();
    }

    // The first picture decides the image window's zoom: fit it when it is larger. A file that
    // cannot be read is reported once, by the click that follows.
    try {
        loadimage(ws_, listrules::fileName(list_->entry(0)).toStdString());
    } catch (const UserError&) {
    }
    // The zoom hook runs only when the load left positive dimensions.
    if (afterLoadZoom && ws_.load_width > 0 && ws_.load_height > 0) afterLoadZoom();

    list_->refreshCaption();
    // Selecting the first entry and running the click handler loads it, shows it and sets the
    // slide-show position.
    list_->select(0);
    ListBox1Click();
}

void TForm1::Clearlist1Click()
{
    list_->clear();
}

void TForm1::Reverselist1Click()
{
    list_->reverse();
}

void TForm1::Markall1Click()
{
    list_->markAll();
    list_->refreshCaption();
}

void TForm1::Togglemarks1Click()
{
    list_->toggleMarks();
    list_->refreshCaption();
}

void TForm1::RemoveMARKEDfilesfromlist1Click()
{
    list_->removeMarked();
    list_->refreshCaption();
}

void TForm1::Deleteallresfiles1Click()
{
    list_->deleteMarkedGenerated();
    list_->refreshCaption();
}

void TForm1::Deleteallresfiles2Click()
{
    list_->deleteAllGenerated();
    list_->refreshCaption();
}

void TForm1::Deletemarkedoriginals1Click()
{
    // With nothing marked or no entries, no question is asked and nothing is deleted.
    if (ws_.marked_count == 0 || !list_->hasEntries()) return;
    if (!toolkit::confirmOkCancel(QString::number(ws_.marked_count) +
                                  " image(s) marked.\nThis might delete ORIGINAL images!"))
        return;
    list_->deleteMarkedFiles();
    list_->refreshCaption();
}

void TForm1::ListBox1Click()
{
    // Any click stops the slide show.
    Timer1->stop();
    if (list_->count() == 0) return;
    if (onListClickStarts) onListClickStarts();
    // The start hook runs before this check, so it also runs while only the placeholder is shown.
    if (list_->showsPlaceholder()) return;
    const int index = list_->selectedIndex();
    if (index < 0) return;
    ws_.slide_index = index;
    // The slide show goes on forward from the clicked entry.
    ws_.slide_step = 1;
    // The entry's number among the marked ones, counted up to the index.
    ws_.shown_marked_number = std::uint16_t(list_->markedUpTo(index));
    showListEntry(index);
    activateWindow();
    if (onListClickDone) onListClickDone();
}

void TForm1::showListEntry(int index)
{
    // A hooked loader also shows the entry; without it the file is only loaded into the workspace.
    if (loadEntry)
        loadEntry(index);
    else
        loadimage(ws_, listrules::fileName(list_->entry(index)).toStdString());
}

void TForm1::ListBox1DblClick()
{
    Timer1->stop();
    const int index = list_->selectedIndex();
    if (index < 0 || !list_->hasEntries()) return;
    // A double click toggles the mark instead of loading the entry.
    list_->flipMark(index);
    list_->refreshCaption();
    activateWindow();
}

void TForm1::ListBox1KeyUp(int key)
{
    if (!list_->hasEntries()) return;
    const int n = list_->count();
    const int i = list_->selectedIndex();
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    // Wraps around: with 5 entries and index 4 the next is 0; with no selection (-1) it is also 0.
    case Qt::Key_Enter: list_->select(i + 1 < n ? i + 1 : 0); break;
    case Qt::Key_Insert:
        if (i >= 0) list_->setMark(i, true);
        break;
    case Qt::Key_Delete:
        if (i >= 0) list_->setMark(i, false);
        break;
    case Qt::Key_Backspace: list_->select(0); break;
    case Qt::Key_Tab: list_->select(n - 1); break;
    default: break;
    }
    // The caption only needs refreshing when a mark changed.
    if (key == Qt::Key_Insert || key == Qt::Key_Delete) list_->refreshCaption();
    // Every key, handled or not, ends like a click, so the selected entry is loaded and shown.
    ListBox1Click();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1) {
        if (event->type() == QEvent::KeyPress) {
            // Tab selects the last entry instead of moving the focus; Space and Enter step to the
            // next entry on release, so the list's own handling of their press is held back too.
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The press of each key handled on release is swallowed, so the list does not also
            // move or change focus.
            if (key == Qt::Key_Tab || key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
                key == Qt::Key_Backspace || key == Qt::Key_Insert || key == Qt::Key_Delete)
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Auto-repeat releases are swallowed but do nothing, so a held key acts only once, on
            // its real release.
            if (!k->isAutoRepeat()) {
                const int key = k->key();
                // Runs through the command guard, so an error from loading is shown.
                toolkit::runCommand([this, key] { ListBox1KeyUp(key); });
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::pfilesloeschen()
{
    // The synopsis is switched off before the question, also when the close is refused later.
    if (windows_)
        windows_->form4->switchSynopsisOff();
    ws_.synopsis_on = false;
    const int n = list_->countGenerated();
    // Without generated files, closing goes ahead without a question.
    if (n == 0) return true;
    const toolkit::Answer answer = toolkit::askYesNoCancel("There are " + QString::number(n) +
                                                           " vn- or xy-files generated\n\nby VELTRAN. Keep them saved?");
    // Cancel refuses the close, No deletes the generated files, Yes keeps them.
    if (answer == toolkit::Answer::Cancel) return false;
    if (answer == toolkit::Answer::No) {
        list_->deleteGenerated();
        list_->refreshCaption();
    }
    return true;
}

}  // namespace veltran
