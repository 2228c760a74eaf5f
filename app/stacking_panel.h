// The stacking panel (the content of the main window's group box GBSharp, "Set stacking
// parameters "): noise suppression, patches, filter, preference, weighted average, alignment,
// auto-enhance, depth map saving and the four-settings test, with the Go and Back buttons. The
// controls keep their state in ws.stacking; Go runs the engine's BnGoStackClick.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "engine/image.h"
#include "engine/stacking.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace veltran {

struct Workspace;

// What the panel needs from the windows around it; every part may stay empty.
struct StackingPanelHost {
    std::function<QStringList()> entries;                              // the image list's lines
    std::function<void(int position, const QString& entry)> insertEntry;  // a line into the list
    std::function<void(int index, const QString& entry)> replaceEntry;    // a line replaced ("2x" alignment)
    std::function<void()> showResultWindow;                            // `stretch_res_image` with the image window's zoom
    std::function<void(const Image& picture)> showResult;              // the result window's picture
    std::function<void(const QString& caption)> resultCaption;         // the result window's caption
    std::function<void(const Image& picture, const QString& text)> showOverlay;  // the image window's picture and text
    std::function<void(const StackOutcome& outcome)> runFinished;      // flip item, menus, list selection
    std::function<bool()> slideShowRunning;                            // Timer1 active
    std::function<void()> stopSlideShow;                               // Timer1 off
    std::function<void()> back;                                        // hide GBSharp, GBColor, GBbackground
};

struct Windows;
// The main, image and result windows and the image list as the host of a run.
StackingPanelHost panelHost(Workspace& ws, Windows& windows);

// The engine's file access (loadimage, savejpg, headers) and the host's list and windows as
// the hooks of a run; shared by the panels that start runs over the marked entries.
StackHooks panelHooks(const StackingPanelHost& host);
// After a run: says once that the camera data of its source could not be read.
void tellMetadataNote(Workspace& ws);

class StackingPanel : public QWidget {
    Q_OBJECT
public:
    // Fills `parent` (the group box GBSharp) with the panel's controls.
    StackingPanel(Workspace& ws, QWidget* parent);

    void setHost(StackingPanelHost host) { host_ = std::move(host); }

    // The Go button (also Enter on it, a double-click on EdMinCont or EdSmooth, "Stack with
    // current parameters" and the subfolder batch).
    void BnGoStackClick();
    // The run Go starts, for the subfolder batch: a fault is thrown instead of shown and the
    // files left out are returned instead of shown. Nothing runs (`ran` false) while a run is
    // going or fewer than two entries are marked.
    StackOutcome runMarked();
    // "Set stacking parameters ": Go enabled when more than one entry is marked, and focused.
    void prepareShow();
    // The controls from ws.stacking (after a run, which may change them).
    void refresh();
    // True while a run is going (the controls are disabled then).
    bool running() const { return running_; }

    QLineEdit* EdMinCont = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EdSmooth = nullptr;
    QSlider* TBsmooth = nullptr;
    QRadioButton* RBFilter = nullptr;
    QLabel* LbFilter = nullptr;
    QLineEdit* EdWA = nullptr;
    QSlider* TrackBarWA = nullptr;
    QCheckBox* Cbhigh = nullptr;
    QCheckBox* Cblow = nullptr;
    QLineEdit* Edpref = nullptr;
    QSlider* TrackBarPref = nullptr;
    QLineEdit* EdWeightedaverage = nullptr;
    QCheckBox* CBalign = nullptr;
    QRadioButton* RB1x = nullptr;
    QRadioButton* RB2x = nullptr;
    QCheckBox* CBAutoenhance = nullptr;
    QCheckBox* CbAutosave = nullptr;
    QCheckBox* CBtest4 = nullptr;
    QPushButton* BnGoStack = nullptr;
    QPushButton* BnBack1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectHandlers();
    void EdMinContChange();
    void TrackBar1Change();
    void EdSmoothChange();
    void TBsmoothChange();
    void RBFilterMouseUp();
    void EdWAChange();
    void TrackBarWAChange();
    void CbPreferClick(QCheckBox* box, QCheckBox* other);
    void EdprefChange();
    void TrackBarPrefChange();
    void EdWeightedaverageChange();
    void CBalignClick();
    void uncheckTest4();
    void showPatches(bool shown);
    StackHooks hooks();

    Workspace& ws_;
    StackingPanelHost host_;
    bool running_ = false;
};

}  // namespace veltran
