// The rename dialog TForm8 ("Rename marked files", Image list menu): replaces a piece of text in
// the names of the marked files, on disk and in the image list, and its check box makes the
// new text the prefix of every file generated afterwards.
#pragma once

#include <functional>

#include "toolkit/shellwindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veltran {

struct Workspace;
struct Windows;
class ImageList;

class TForm8 : public toolkit::ShellWindow {
    Q_OBJECT
public:
    TForm8(Workspace& ws, ImageList& list);

    // "Do with all new vn files ": the new text becomes `file_prefix` while the box is ticked
    // and the text is neither empty nor a single blank (and can be part of a file name).
    void CBnewpnameClick();
    // `BnGoClick`.
    void BnGoClick();

    // Hides the other tool windows as the dialog comes up (`formtotop`).
    std::function<void(QWidget* sender)> formtotop;

    QLabel* Label1 = nullptr;
    QLineEdit* Edold = nullptr;
    QLineEdit* EdNew = nullptr;
    QCheckBox* CBnewpname = nullptr;
    QPushButton* BnGo = nullptr;
    QPushButton* BnBAck = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Workspace& ws_;
    ImageList& list_;
};

// The dialog behind "Rename marked files".
void connectRename(Workspace& ws, Windows& windows);

}  // namespace veltran
