// The image list: entries "[X] name" / "[_] name" of one folder in processing order, shown in
// the main window's list box, with the running count of marked entries in the workspace.
#pragma once

#include <QString>
#include <QStringList>

class QGroupBox;
class QListWidget;

namespace veltran {

struct Workspace;

// Texts and rules of entries that need no window.
namespace listrules {
QString markedEntry(const QString& name);    // "[X] " + name
QString unmarkedEntry(const QString& name);  // "[_] " + name
bool isMarked(const QString& entry);         // second character is 'X'
QString fileName(const QString& entry);      // from the fifth character on (at most 249)
// The frame's caption: marked + "/" + unmarked + " [X]/[_] files in: " + folder, the folder
// shortened to 20 characters + "..." + the 30 before its last one when longer than 50.
QString caption(int marked, int count, const QString& folder);
QStringList placeholderLines();
}  // namespace listrules

class ImageList {
public:
    ImageList(Workspace& ws, QListWidget* list, QGroupBox* frame);

    QListWidget* widget() const { return list_; }
    int count() const;
    QString entry(int i) const;
    QStringList entries() const;
    // A list whose first line does not begin with "[" shows the placeholder.
    bool showsPlaceholder() const;

    void showPlaceholder();
    // Empties the list (no placeholder), marked_count := 0, clears stack_prepared, caption "0 file(s)".
    void clear();
    // Appends "[X] name" and counts it as marked.
    void appendMarked(const QString& name);
    // `listcaption`.
    void refreshCaption();

private:
    Workspace& ws_;
    QListWidget* list_;
    QGroupBox* frame_;
};

}  // namespace veltran
