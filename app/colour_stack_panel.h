// The colour panel (the content of the main window's group box GBColor, "Set target colour for
// stacking"): the target colour PnTarget, "Strip non-target part" and the Go and Back
// buttons. Go runs the engine's colour-based stacking over the marked entries.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/stacking_panel.h"

class QCheckBox;
class QFrame;
class QPushButton;

namespace veltran {

struct Workspace;

class ColourStackPanel : public QWidget {
    Q_OBJECT
public:
    // Fills `parent` (the group box GBColor) with the panel's controls.
    ColourStackPanel(Workspace& ws, QWidget* parent);

    // The same host as the stacking panel's; runFinished gets the colour run's outcome.
    void setHost(StackingPanelHost host) { host_ = std::move(host); }
    // Where PnTarget's click takes the user to choose a colour (the colour-and-brush dialog);
    // the chosen colour (low byte red) or nothing when the choice was cancelled.
    std::function<std::optional<std::uint32_t>(std::uint32_t current)> chooseColour;

    // `Selecttargetcolours1Click` after the panel is shown: PnTarget shows the target colour,
    // Go takes the focus.
    void prepareShow();
    // PnTarget shows ws.target_colour.
    void showTarget();
    // `PnTargetClick`.
    void PnTargetClick();
    // `BnColorStartClick` (also Enter on the button).
    void BnColorStartClick();
    bool running() const { return running_; }

    QFrame* PnTarget = nullptr;
    QCheckBox* CBFilter = nullptr;
    QPushButton* BnColorstart = nullptr;
    QPushButton* BnColorBack = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    Workspace& ws_;
    StackingPanelHost host_;
    bool running_ = false;
};

}  // namespace veltran
