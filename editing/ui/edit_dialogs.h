// The small dialogs of the image window's annotation and pasting tools and of the frame
// command: "Insert text" (`TForm11`), "Scale bar" (`TForm12`), "Paste clipboard" (`TForm15`)
// and "Draw into larger frame" (`TForm16`). They hold the settings; what their buttons do is
// wired by the edit commands (editing/ui/edit_commands.cpp).
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "editing/text_draw.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace veltran {

class ColourPanel;

// A tool window that stays on top without taking the focus, at the top of the screen in the
// middle; when it is activated the other tool windows are hidden (`formtotop`).
class ToolDialog : public QWidget {
    Q_OBJECT
public:
    ToolDialog(const char* className, const char* caption, QWidget* parent = nullptr);
    std::function<void()> activated;  // formtotop
    std::function<void()> closed;     // the window's close box

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

class TForm11 : public ToolDialog {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);
    QPushButton* BnFont = nullptr;
    QRadioButton* RBhorizontal = nullptr;
    QRadioButton* RBVertical = nullptr;
    QLineEdit* EdText = nullptr;
    QLabel* Label5 = nullptr;
    QCheckBox* CBTextAll = nullptr;
    QPushButton* BNSaveText = nullptr;
    QPushButton* BNTextUndo = nullptr;
    QPushButton* BnCloseText = nullptr;

    // The drawing font: "arial" 12 in black until "Select Font" is confirmed.
    const TextFont& drawingFont() const { return font_; }
    bool vertical() const;
    void BnFontClick();

private:
    TextFont font_;
};

class TForm12 : public ToolDialog {
    Q_OBJECT
public:
    explicit TForm12(QWidget* parent = nullptr);
    QLineEdit* EdScaleX = nullptr;
    QLineEdit* EdScaleY = nullptr;
    ColourPanel* PnTarget = nullptr;
    ColourPanel* PnBlack = nullptr;
    ColourPanel* PnSilver = nullptr;
    ColourPanel* PnWhite = nullptr;
    QPushButton* BnColour = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QCheckBox* CBBarAll = nullptr;
    QPushButton* BnSave = nullptr;
    QPushButton* BnUndo = nullptr;
    QPushButton* BnScaleOK = nullptr;

    // Width and height typed: the conversion error for text that is no number, and a message
    // for a size below one pixel.
    int barWidth() const;
    int barHeight() const;
    void BnColourClick();
};

class TForm15 : public ToolDialog {
    Q_OBJECT
public:
    explicit TForm15(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QCheckBox* CBAll = nullptr;
    QPushButton* BnApply = nullptr;
    QPushButton* BnUndo = nullptr;
    QPushButton* BnCancel = nullptr;
};

class TForm16 : public QWidget {
    Q_OBJECT
public:
    explicit TForm16(QWidget* parent = nullptr);
    QLabel* LbCurrX = nullptr;
    QLabel* LbCurrY = nullptr;
    QLineEdit* EdX = nullptr;
    QLineEdit* EdY = nullptr;
    ColourPanel* Pncolour = nullptr;
    ColourPanel* PnBlack = nullptr;
    ColourPanel* PnGrey = nullptr;
    ColourPanel* PnWhite = nullptr;
    QLabel* Lbmarked = nullptr;
    QPushButton* BnGo = nullptr;
    QPushButton* BnCancel = nullptr;

    // The new size typed (the conversion error for text that is no number).
    int newWidth() const;
    int newHeight() const;
    // The frame colour changes here and in the 3D dialog's two colour panels.
    std::function<void(std::uint32_t colour)> colourChosen;
    void setFrameColour(std::uint32_t colour);
    std::function<void()> shown;  // fills the current values

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace veltran
