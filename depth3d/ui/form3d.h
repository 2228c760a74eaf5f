// The 3D dialog ("VELTRAN 3D display"): projection settings, stepwise rotation, the stereo
// layouts and the background of the views. Its controls translate into View3DSettings; Go
// runs the same BnGo3DClick as the headless stacker's --view3d.
#pragma once

#include <QWidget>
#include <functional>

#include "depth3d/view3d.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace veltran {

struct Workspace;

// The relief parameters ("VELTRAN  Relief parameters"), shown while "Relief" is ticked.
class TFormRelief : public QWidget {
    Q_OBJECT
public:
    explicit TFormRelief(QWidget* parent = nullptr);
    QLineEdit* Eddotdensity = nullptr;
    QLineEdit* Edintensity = nullptr;
    QLineEdit* EdStructureOverlay = nullptr;

protected:
    void changeEvent(QEvent* event) override;
};

// What the dialog needs from the windows around it.
struct Form3dHost {
    std::function<std::vector<std::string>()> entries;  // the image list's lines
    View3DHooks hooks;                                  // the run's windows
    std::function<void(const View3DOutcome&)> runFinished;
    std::function<void()> showMainWindow;               // when the dialog closes
};

class TForm3d : public QWidget {
    Q_OBJECT
public:
    TForm3d(Workspace& ws, QWidget* parent = nullptr);

    void setHost(Form3dHost host) { host_ = std::move(host); }
    void setReliefDialog(TFormRelief* relief) { relief_ = relief; }

    // The controls' state as the run takes it, and the fields the run changed written back.
    View3DSettings settings() const;
    void applyFields(const View3DSettings& settings);

    void BnGo3DClick();
    void showcontrols();

    QRadioButton* RBrotation = nullptr;
    QRadioButton* RBSkeleton = nullptr;
    QLineEdit* Edzf = nullptr;
    QLineEdit* Edseam = nullptr;
    QLabel* LbSeam = nullptr;
    QLineEdit* Edperspect = nullptr;
    QLineEdit* Edx = nullptr;
    QLineEdit* Edy = nullptr;
    QLineEdit* Edz = nullptr;
    QCheckBox* CBStep = nullptr;
    QRadioButton* RBx = nullptr;
    QRadioButton* RBy = nullptr;
    QRadioButton* RBz = nullptr;
    QLineEdit* Edstep = nullptr;
    QLabel* LbStep = nullptr;
    QLineEdit* Edrepeats = nullptr;
    QLabel* LbRepeats = nullptr;
    QCheckBox* CB2images = nullptr;
    QLabel* LbAspect = nullptr;
    QLineEdit* EdAspect = nullptr;
    QLabel* LbAspectUnit = nullptr;
    QLabel* LbDistance = nullptr;
    QLineEdit* EdRLshift = nullptr;
    QCheckBox* cbshadow = nullptr;
    QWidget* panel3d = nullptr;
    QRadioButton* RBCyanred = nullptr;
    QRadioButton* RBRLR = nullptr;
    QRadioButton* RBLRL = nullptr;
    QRadioButton* RB2sep = nullptr;
    QRadioButton* RBrocking = nullptr;
    QRadioButton* RBRL = nullptr;
    QRadioButton* RBLR = nullptr;
    QRadioButton* RBpanel4 = nullptr;
    QCheckBox* CBOnTop = nullptr;
    QCheckBox* CBInterlaced = nullptr;
    QRadioButton* CbAverage = nullptr;
    QRadioButton* CBCol = nullptr;
    QLabel* PNbg = nullptr;
    QLabel* PnWhite = nullptr;
    QLabel* PNSilver = nullptr;
    QLabel* PNBlack = nullptr;
    QWidget* PBmid = nullptr;
    QRadioButton* BGMid = nullptr;
    QRadioButton* BGBottom = nullptr;
    QGroupBox* GBSkeleton = nullptr;
    QRadioButton* RBSharp = nullptr;
    QRadioButton* RBcolor = nullptr;
    QLineEdit* Edff2 = nullptr;
    QLineEdit* EdMincont = nullptr;
    QCheckBox* CBExportLayers = nullptr;
    QLabel* PnTarget = nullptr;
    QLineEdit* Edtolerance = nullptr;
    QPushButton* BnGo3D = nullptr;
    QPushButton* Bn3Dback = nullptr;

    // The colour panels' colours (low byte red, as the views take them).
    std::uint32_t backgroundColour() const { return bgColour_; }
    void setBackgroundColour(std::uint32_t colour);
    std::uint32_t targetColour() const { return targetColour_; }
    void setTargetColour(std::uint32_t colour);
    // Opens the program's colour chooser for the background (false) or the target colour
    // (true); without it the platform's colour dialog is asked.
    std::function<void(bool target)> chooseColour;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectHandlers();
    void EdrepeatsChange();
    void CBStepClick();
    void RBSharpClick();
    void PNbgClick();

    Workspace& ws_;
    Form3dHost host_;
    TFormRelief* relief_ = nullptr;
    std::uint32_t bgColour_ = 0xC0C0C0;
    std::uint32_t targetColour_ = 0x00FF00;
    bool running_ = false;
    QList<QWidget*> hologramLabels_;  // "Minimum contrast", "Filter radius"
    QLabel* LbTolerance = nullptr;
};

}  // namespace veltran
