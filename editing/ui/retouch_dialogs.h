// The dialogs of the retouching tools: the colour-and-brush dialog (`TForm9`, also the colour
// chooser of the 3D dialog and the main window's colour panels) and the clean-background
// dialog (`TForm19`). They hold the tools' settings; what the buttons do is wired by the
// retouching module.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "engine/image.h"

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace veltran {

// A small coloured field that reacts to clicks.
class ColourPanel : public QLabel {
    Q_OBJECT
public:
    ColourPanel(const char* name, std::uint32_t colour, QWidget* parent, const char* caption = "");
    // Toolkit convention: low byte red, then green, then blue.
    std::uint32_t colour() const { return colour_; }
    void setColour(std::uint32_t colour);
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::uint32_t colour_ = 0;
};

// " Set brush width ": `Edbrush` with `UpDown1` (up doubles below 256, down halves above 1).
class BrushWidthGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit BrushWidthGroup(QWidget* parent);
    QLineEdit* Edbrush = nullptr;
    QToolButton* up = nullptr;    // UpDown1's upper half
    QToolButton* down = nullptr;  // UpDown1's lower half
    // The brush width typed; 0 while the text is no whole number from 1 to 999.
    int value() const;
    // A valid width changed (typed or stepped).
    std::function<void(int)> changed;
    void UpDown1Click(bool upwards);

private:
    QString lastGood_ = "8";
};

inline std::uint32_t toolkitColour(Image::Bgr c) { return std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16; }
inline Image::Bgr pixelColour(std::uint32_t c)
{
    return {std::uint8_t(c >> 16 & 0xFF), std::uint8_t(c >> 8 & 0xFF), std::uint8_t(c & 0xFF)};
}

class TForm9 : public QWidget {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);

    // Which group lies in front.
    enum class Front { Colour, Blur, Internal, External };
    void bringToFront(Front group);
    // The parts shown for a tool or for choosing a colour only.
    void showParts(bool brushWidth, bool overwrite, bool saveNew);

    std::uint32_t paintColour() const { return PnVar->colour(); }
    // The three boxes take the colour (their change handler sets the paint colour).
    void setColourBoxes(int red, int green, int blue);
    void setFileName(const QString& name);

    QGroupBox* GBsetcolour = nullptr;
    ColourPanel* PnRed = nullptr;
    ColourPanel* PnGreen = nullptr;
    ColourPanel* PnBlue = nullptr;
    QLineEdit* EdR = nullptr;
    QLineEdit* EdG = nullptr;
    QLineEdit* EdB = nullptr;
    ColourPanel* PnBlack = nullptr;
    ColourPanel* Pnwhite = nullptr;
    ColourPanel* PnSilver = nullptr;
    ColourPanel* PnVar = nullptr;
    BrushWidthGroup* GBSetWidth = nullptr;
    QGroupBox* GBInternal = nullptr;
    QLabel* Lxsrc = nullptr;   // target point (column "Target")
    QLabel* Lysrc = nullptr;
    QLabel* Lxtarg = nullptr;  // source point (column "Source")
    QLabel* Lytarg = nullptr;
    QGroupBox* GBExternal = nullptr;
    QLabel* LbSrcX = nullptr;
    QLabel* LbSrcy = nullptr;
    QLabel* Lbtargx = nullptr;
    QLabel* LbTargy = nullptr;
    QLabel* Lbdeltax = nullptr;
    QLabel* LbDeltay = nullptr;
    QLabel* PnBlur = nullptr;
    QLabel* PaExternal = nullptr;
    QPushButton* BnOverwrite = nullptr;
    QPushButton* BnSaveNew = nullptr;
    QPushButton* BnCancel = nullptr;
    QLabel* Label13 = nullptr;

    // The paint colour changed (all receivers of the colour listen here).
    std::function<void(std::uint32_t colour)> colourChanged;
    // Closing the dialog (finishretouch 0).
    std::function<void()> closed;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void EdRGBChange();
    void checkColourBox(QLineEdit* box);
    QStackedWidget* front_ = nullptr;
    QString lastGood_[3] = {"0", "0", "0"};
};

class TForm19 : public QWidget {
    Q_OBJECT
public:
    explicit TForm19(QWidget* parent = nullptr);

    ColourPanel* Selectedcolour = nullptr;
    ColourPanel* PaTColour = nullptr;
    QLineEdit* EdTolBright = nullptr;
    QLineEdit* EdTolCol = nullptr;
    BrushWidthGroup* GBSetWidth = nullptr;
    QPushButton* BnOverwrite = nullptr;
    QPushButton* BnCancel = nullptr;
    QPushButton* BnSaveNew = nullptr;
    QLabel* Label13 = nullptr;

    // The tolerances typed; the last good value while a box holds no whole number from 0 to 1020.
    int toleranceBrightness() const;
    int toleranceColour() const;
    // `calculate_colours` runs (colours or tolerances changed).
    std::function<void()> coloursChanged;
    std::function<void()> closed;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int tolerance(QLineEdit* box, int& lastGood) const;
    mutable int lastBright_ = 60, lastColour_ = 45;
};

}  // namespace veltran
