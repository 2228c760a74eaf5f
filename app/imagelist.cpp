// Entries, placeholder and caption of the image list.
#include "app/imagelist.h"

#include <QGroupBox>
#include <QListWidget>

#include "engine/workspace.h"

namespace veltran {

namespace listrules {

QString markedEntry(const QString& name) { return "[X] " + name; }
QString unmarkedEntry(const QString& name) { return "[_] " + name; }
bool isMarked(const QString& entry) { return entry.size() > 1 && entry[1] == 'X'; }
QString fileName(const QString& entry) { return entry.mid(4, 249); }

QString caption(int marked, int count, const QString& folder)
{
    QString shown = folder;
    if (folder.size() > 50) shown = folder.left(20) + "..." + folder.mid(folder.size() - 31, 30);
    return QString::number(marked) + "/" + QString::number(count - marked) + " [X]/[_] files in: " + shown;
}

QStringList placeholderLines()
{
    return {"", "", "", "", "               ----------  Please add image(s)  ----------", "",
            "                     ( File | Add image(s)  or  Ctrl-A)"};
}

}  // namespace listrules

ImageList::ImageList(Workspace& ws, QListWidget* list, QGroupBox* frame) : ws_(ws), list_(list), frame_(frame) {}

int ImageList::count() const { return list_->count(); }
QString ImageList::entry(int i) const { return list_->item(i)->text(); }

QStringList ImageList::entries() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i) out << list_->item(i)->text();
    return out;
}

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

void ImageList::appendMarked(const QString& name)
{
    list_->addItem(listrules::markedEntry(name));
    ++ws_.marked_count;
}

void ImageList::refreshCaption()
{
    frame_->setTitle(listrules::caption(ws_.marked_count, count(), QString::fromStdString(ws_.current_folder)));
}

}  // namespace veltran
