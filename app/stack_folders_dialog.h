// The subfolder batch dialog TFormStackFolders ("Stack multiple subfolders", File menu): the
// first-level subfolders of the upper-level folder with marks, and Go, which stacks every
// marked one with the current stacking parameters (`stackfolders`).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/shellwindow.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace veltran {

struct Workspace;
struct Windows;

class TFormStackFolders : public toolkit::ShellWindow {
    Q_OBJECT
public:
    explicit TFormStackFolders(Workspace& ws);

    // `ScanDir`: the folder's first-level subfolders into the list, all marked.
    void ScanDir(const std::string& folder);
    // The upper-level folder the list shows.
    const std::string& upperFolder() const { return upper_; }
    std::vector<std::string> entries() const;

    void BnSelectDirClick();
    void BnSelectAllClick();
    void ListBox1DblClick(int row);
    void StackSubFoldersGoClick();

    // Runs the batch over the entries (in the upper-level folder); set by the connection.
    std::function<void(const std::vector<std::string>& entries)> stackfolders;
    // "Set stacking params": the main window's stacking panel.
    std::function<void()> showStackingParameters;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BnSelectDir = nullptr;
    QPushButton* BnSelectAll = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BnBack = nullptr;
    QPushButton* StackSubFoldersGo = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Workspace& ws_;
    std::string upper_;
};

// The dialog behind "Stack multiple subfolders", its batch run over the image list and the
// stacking panel, and the open dialog at the end.
void connectStackFolders(Workspace& ws, Windows& windows);

}  // namespace veltran
