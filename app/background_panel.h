// The panel "Set background etc." (the content of the main window's group box GBbackground):
// the factor, the target colour PnBgColor and the Go and Back buttons, set up for adding or
// subtracting the first frame, for background or flat-field correction, or for white balance.
// Go runs the engine's correction over the marked entries in the mode `last_operation` names.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/stacking_panel.h"
#include "engine/background.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veltran {

struct Workspace;

class BackgroundPanel : public QWidget {
    Q_OBJECT
public:
    // Fills `parent` (the group box GBbackground) with the panel's controls.
    BackgroundPanel(Workspace& ws, QGroupBox* parent);

    void setHost(StackingPanelHost host) { host_ = std::move(host); }
    // The colour-and-brush dialog: its current colour, and where a click on PnBgColor takes the
    // user to choose one (the chosen colour, or nothing when the choice was cancelled).
    std::function<std::uint32_t()> dialogColour;
    // A colour proposed for the panel becomes the dialog's current colour (which the dialog
    // then gives to the panel).
    std::function<void(std::uint32_t colour)> proposeColour;
    std::function<std::optional<std::uint32_t>(std::uint32_t current)> chooseColour;
    // The run is over and has listed its results: the result window comes to the front.
    std::function<void(const SeriesOutcome& outcome)> runFinished;

    // The group box's caption, labels and fields for a mode (Add/subtract, Background, White
    // balance); PnBgColor takes the dialog's current colour where it is shown; Go takes the focus.
    void setUp(CorrectionMode mode);
    // The target colour (low byte red), shown by PnBgColor.
    std::uint32_t colour() const { return colour_; }
    void setColour(std::uint32_t colour);
    // `PnBgColorClick` (also a right-click on the panel).
    void PnBgColorClick();
    // `BnGObgClick` (also Enter on Go).
    void BnGObgClick();
    bool running() const { return running_; }

    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* EdFactor = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label15 = nullptr;
    QFrame* PnBgColor = nullptr;
    QPushButton* BnGoSetBG = nullptr;
    QPushButton* BnBackadd = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Workspace& ws_;
    QGroupBox* box_;
    StackingPanelHost host_;
    std::uint32_t colour_ = 0x808080;
    bool running_ = false;
};

}  // namespace veltran
