// Entries, marks, reordering, removal and deletion, and the caption of the image list.
#include "app/imagelist.h"

#include <QCollator>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <algorithm>

#include "engine/workspace.h"

namespace veltran {

namespace listrules {

// Every entry is a four-character mark prefix, "[X] " or "[_] ", followed by the file name, and
// the functions below rely on the name starting at index 4.
QString markedEntry(const QString& name) { return "[X] " + name; }
QString unmarkedEntry(const QString& name) { return "[_] " + name; }
// Only the second character decides, so the empty and space-led placeholder lines never count as
// marked.
bool isMarked(const QString& entry) { return entry.size() > 1 && entry[1] == 'X'; }
// The name is cut to at most 249 characters, and an entry shorter than the prefix gives an empty
// name.
QString fileName(const QString& entry) { return entry.mid(4, 249); }

// Generated names start with "vn"; with alignedCopiesToo, names starting with "xy" count as well.
// The mark is not looked at.
bool isGenerated(const QString& entry, bool alignedCopiesToo)
{
    const QString name = entry.mid(4);
    return name.startsWith("vn") || (alignedCopiesToo && name.startsWith("xy"));
}

QString caption(int marked, int count, const QString& folder)
{
    QString shown = folder;
    // Example: a 60-character folder shows its first 20 characters, "...", then characters 29 to
    // 58, so 53 characters in all.
    if (folder.size() > 50) shown = folder.left(20) + "..." + folder.mid(folder.size() - 31, 30);
    // count - marked gives the unmarked number, e.g. 3 marked of 10 reads "3/7 [X]/[_] files in:
    // ...".
    return QString::number(marked) + "/" + QString::number(count - marked) + " [X]/[_] files in: " + shown;
}

QStringList placeholderLines()
{
    return {"", "", "", "", "               ----------  Please add image(s)  ----------", "",
            "                     ( File | Add image(s)  or  Ctrl-A)"};
}

// The extension is matched anywhere in the lower-cased entry, in the order below, so "a.png.jpg"
// yields ".jpg". Entries with .mpo and .jpeg also give ".jpg", and no match gives an empty string.
QString formatFromEntry(const QString& entry)
{
    const QString e = entry.toLower();
    if (e.contains(".jpg") || e.contains(".mpo") || e.contains(".jpeg")) return ".jpg";
    if (e.contains(".bmp")) return ".bmp";
    if (e.contains(".gif")) return ".gif";
    if (e.contains(".png")) return ".png";
    return {};
}

void sortEntries(QStringList& entries)
{
    // The comparison is case-insensitive in the system locale and covers the whole entry, mark
    // prefix included. Numeric mode is off, so "img10" sorts before "img2", and the stable sort
    // keeps entries that compare equal in their earlier order.
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

}  // namespace listrules

// The workspace is held by reference and must outlive the list, because the methods below keep its
// marked_count and prepared flags in step with the entries.
ImageList::ImageList(Workspace& ws, QListWidget* list, QGroupBox* frame) : ws_(ws), list_(list), frame_(frame) {}

int ImageList::count() const { return list_->count(); }
QString ImageList::entry(int i) const { return list_->item(i)->text(); }

QStringList ImageList::entries() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i) out << list_->item(i)->text();
    return out;
}

// Gives nothing while hasEntries() is false, so placeholder lines are never handed out as entries.
std::vector<std::string> ImageList::lines() const
{
    std::vector<std::string> out;
    if (hasEntries())
        for (int i = 0; i < list_->count(); ++i) out.push_back(list_->item(i)->text().toStdString());
    return out;
}

// An empty list also counts as showing the placeholder, so the insertion paths that clear the
// placeholder handle the empty list too.
bool ImageList::showsPlaceholder() const { return count() == 0 || !entry(0).startsWith('['); }

void ImageList::showPlaceholder()
{
    list_->clear();
    list_->addItems(listrules::placeholderLines());
}

void ImageList::clear()
{
    list_->clear();
    ws_.marked_count = 0;
    ws_.stack_prepared = false;
    frame_->setTitle("0 file(s)");
}

// No duplicate check is made here; addIfNew and insertGenerated do that.
void ImageList::appendMarked(const QString& name)
{
    list_->addItem(listrules::markedEntry(name));
    ++ws_.marked_count;
}

// The marks of the two entries do not matter, because the name is searched for from index 4 of
// each existing entry.
bool ImageList::istneu(const QString& newEntry) const
{
    const QString name = newEntry.mid(4, 250);
    for (int i = 0; i < count(); ++i)
        if (entry(i).indexOf(name) == 4) return false;
    return true;
}

// marked_count grows only when the entry is accepted and carries the [X] mark.
bool ImageList::addIfNew(const QString& newEntry)
{
    if (!istneu(newEntry)) return false;
    list_->addItem(newEntry);
    if (listrules::isMarked(newEntry)) ++ws_.marked_count;
    return true;
}

// A generated picture goes to the top, unmarked, after the placeholder is removed. A name already
// listed is not inserted again.
void ImageList::insertGenerated(const QString& name)
{
    const QString e = listrules::unmarkedEntry(name);
    if (showsPlaceholder()) list_->clear();
    if (istneu(e)) list_->insertItem(0, e);
}

// The position is clamped after the placeholder is gone: 10 in a three-entry list appends at 3,
// and -1 inserts at 0.
void ImageList::insertAt(int position, const QString& newEntry)
{
    if (showsPlaceholder()) list_->clear();
    list_->insertItem(std::clamp(position, 0, count()), newEntry);
    if (listrules::isMarked(newEntry)) ++ws_.marked_count;
}

// The count is corrected for both the old and the new mark. Replacing "[X] a" with "[_] a" lowers
// it by one, and equal marks leave it unchanged.
void ImageList::replaceEntry(int index, const QString& newEntry)
{
    if (!hasEntries() || index < 0 || index >= count()) return;
    if (listrules::isMarked(entry(index))) --ws_.marked_count;
    if (listrules::isMarked(newEntry)) ++ws_.marked_count;
    setEntry(index, newEntry);
}

int ImageList::selectedIndex() const { return list_->currentRow(); }

void ImageList::select(int index)
{
    if (index >= 0 && index < count()) list_->setCurrentRow(index);
}

// Counts the marked entries at indices 0 to index inclusive. An index of -1 gives 0, and an index
// past the end counts the whole list.
int ImageList::markedUpTo(int index) const
{
    int n = 0;
    for (int i = 0; i <= index && i < count(); ++i) n += listrules::isMarked(entry(i)) ? 1 : 0;
    return n;
}

void ImageList::setEntry(int index, const QString& text) { list_->item(index)->setText(text); }

void ImageList::removeAt(int index) { delete list_->takeItem(index); }

// A changed mark changes the set of images, so both prepared results in the workspace are
// invalidated.
void ImageList::flipMark(int index)
{
    if (!hasEntries() || index < 0 || index >= count()) return;
    setMark(index, !listrules::isMarked(entry(index)));
    ws_.stack_prepared = false;
    ws_.background_prepared = false;
}

void ImageList::setMark(int index, bool marked)
{
    if (!hasEntries() || index < 0 || index >= count()) return;
    QString e = entry(index);
    // Entries shorter than the prefix are left alone. So are entries already in the wanted state,
    // which keeps marked_count from being changed twice.
    if (e.size() < 4 || listrules::isMarked(e) == marked) return;
    e[1] = marked ? QChar('X') : QChar('_');
    setEntry(index, e);
    if (marked)
        ++ws_.marked_count;
    else
        --ws_.marked_count;
}

// Swaps the texts pairwise from both ends (for 4 entries, 0 with 3 and 1 with 2), then writes them
// back into the existing items.
void ImageList::reverse()
{
    if (!hasEntries() || count() < 2) return;
    const int n = count();
    QStringList e = entries();
    for (int i = 0; i <= (n - 1) / 2; ++i) std::swap(e[i], e[n - 1 - i]);
    for (int i = 0; i < n; ++i) setEntry(i, e[i]);
    ws_.stack_prepared = false;
}

void ImageList::markAll()
{
    if (!hasEntries()) return;
    for (int i = 0; i < count(); ++i) setMark(i, true);
    ws_.stack_prepared = false;
    ws_.background_prepared = false;
}

void ImageList::toggleMarks()
{
    if (!hasEntries()) return;
    // Each entry is flipped through setMark, so marked_count follows the change one entry at a
    // time.
    for (int i = 0; i < count(); ++i) setMark(i, !listrules::isMarked(entry(i)));
    ws_.stack_prepared = false;
    ws_.background_prepared = false;
}

void ImageList::removeMarked()
{
    if (!hasEntries()) return;
    bool removed = false;
    // Walks from the end so that removing an entry does not shift the entries still to be visited.
    for (int i = count() - 1; i >= 0; --i) {
        if (entry(i).startsWith("[X] ")) {
            removeAt(i);
            --ws_.marked_count;
            removed = true;
        }
    }
    if (removed) ws_.stack_prepared = false;
}

void ImageList::deleteFileOf(int index) const
{
    // A file that cannot be deleted stays; its entry goes all the same.
    QFile::remove(QString::fromStdString(ws_.current_folder) + entry(index).mid(4));
}

void ImageList::deleteMarkedGenerated()
{
    if (!hasEntries()) return;
    for (int i = count() - 1; i >= 0; --i) {
        // Only marked entries whose name starts with "vn" are affected; "xy" copies stay.
        if (entry(i).startsWith("[X] vn")) {
            deleteFileOf(i);
            removeAt(i);
            --ws_.marked_count;
        }
    }
    ws_.stack_prepared = false;
    ws_.background_prepared = false;
}

void ImageList::deleteAllGenerated()
{
    if (!hasEntries()) return;
    // Walking from the first entry; an index only advances past entries that stay.
    for (int i = 0; i < count();) {
        // Every "vn" entry goes, marked or not, and its mark is subtracted before it is removed.
        if (listrules::isGenerated(entry(i), false)) {
            if (listrules::isMarked(entry(i))) --ws_.marked_count;
            deleteFileOf(i);
            removeAt(i);
        } else {
            ++i;
        }
    }
    ws_.stack_prepared = false;
    ws_.background_prepared = false;
}

void ImageList::deleteMarkedFiles()
{
    if (!hasEntries()) return;
    for (int i = count() - 1; i >= 0; --i) {
        if (entry(i).startsWith("[X] ")) {
            // The file is removed only if it exists; the entry goes in either case.
            if (QFile::exists(filePath(i))) deleteFileOf(i);
            removeAt(i);
            --ws_.marked_count;
        }
    }
    ws_.stack_prepared = false;
    ws_.background_prepared = false;
}

int ImageList::countGenerated() const
{
    if (!hasEntries()) return 0;
    int n = 0;
    // "vn" and "xy" names are counted alike.
    for (int i = 0; i < count(); ++i) n += listrules::isGenerated(entry(i), true) ? 1 : 0;
    return n;
}

void ImageList::deleteGenerated()
{
    if (!hasEntries()) return;
    for (int i = count() - 1; i >= 0; --i) {
        if (listrules::isGenerated(entry(i), true)) {
            if (listrules::isMarked(entry(i))) --ws_.marked_count;
            deleteFileOf(i);
            removeAt(i);
        }
    }
}

void ImageList::sort()
{
    if (!hasEntries()) return;
    QStringList e = entries();
    listrules::sortEntries(e);
    // The sorted texts are written back into the same items, one per existing row.
    for (int i = 0; i < count(); ++i) setEntry(i, e[i]);
}

QString ImageList::filePath(int index) const
{
    // Goes through fileName, so the name is capped at 249 characters as it is there.
    return QString::fromStdString(ws_.current_folder) + listrules::fileName(entry(index));
}

void ImageList::refreshCaption()
{
    // Without entries the count is 0, so placeholder lines are not counted as unmarked files.
    const int entriesShown = hasEntries() ? count() : 0;
    frame_->setTitle(listrules::caption(ws_.marked_count, entriesShown, QString::fromStdString(ws_.current_folder)));
}

}  // namespace veltran
