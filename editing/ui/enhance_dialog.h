// The image enhancement dialog (`TFormparam`, "VELTRAN  Image enhancement") with its resize
// companion (`TForm6`, "Resize image"): the chain's boxes, Test with the histogram, Apply to
// the picture or to every marked image, Back.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "editing/enhance.h"
#include "editing/enhance_run.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace veltran {

struct Workspace;

class TForm6 : public QWidget {
    Q_OBJECT
public:
    TForm6(Workspace& ws, QWidget* parent = nullptr);
    QLabel* LBxy = nullptr;
    QRadioButton* RBpercent = nullptr;
    QRadioButton* RBwidth = nullptr;
    QRadioButton* RBheight = nullptr;
    QLineEdit* Edsize = nullptr;
    QLabel* LBnewsize = nullptr;
    ResizeTarget target() const;
    // The new size for the current picture, shown and taken as the result zoom.
    void recompute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Workspace& ws_;
};

// What the dialog needs from the windows around it.
struct EnhanceHost {
    std::function<const Image&()> picture;                    // the image window's picture
    std::function<void(const Image&, double zoom)> showResult;  // result window: picture at zoom
    std::function<void()> stopSlideShow;
    std::function<void()> showImageWindow;
    std::function<std::vector<std::string>()> entries;       // the image list's lines
    EnhanceRunHooks run;                                       // the all-marked pass
    // Apply of one picture: save under the name, list it, captions, menus.
    std::function<void(const std::string& saved)> applied;
    std::function<void(const std::string& lastSaved)> appliedAll;
};

class TFormparam : public QWidget {
    Q_OBJECT
public:
    TFormparam(Workspace& ws, TForm6* form6, QWidget* parent = nullptr);
    void setHost(EnhanceHost host) { host_ = std::move(host); }

    EnhanceSettings settings() const;
    // Test: the chain on a copy of the image window's picture, shown with its histogram.
    void BnTestClick();
    void BnApplyClick();
    void BnCancelClick();

    QCheckBox* CBmedian = nullptr;
    QLineEdit* EdMedian = nullptr;
    QCheckBox* CBsharp = nullptr;
    QLineEdit* Edsharp = nullptr;
    QLineEdit* Edrad = nullptr;
    QCheckBox* CBGamma = nullptr;
    QLineEdit* Edgamma = nullptr;
    QCheckBox* CBbright = nullptr;
    QLineEdit* Edbright = nullptr;
    QCheckBox* CBShadow = nullptr;
    QLineEdit* EdShadows = nullptr;
    QCheckBox* CBBrtCont = nullptr;
    QLineEdit* Edcont = nullptr;
    QCheckBox* CBdrkCont = nullptr;
    QLineEdit* EdDRKCont = nullptr;
    QCheckBox* CBSat = nullptr;
    QLineEdit* Edsat = nullptr;
    std::array<QCheckBox*, 3> CBoff{};   // CBRoff, CBGOff, CbBoff
    std::array<QLineEdit*, 3> Edoff{};   // EdRoff, EdGoff, EdBOff
    std::array<QCheckBox*, 3> CBgain{};  // CBRsat, CBGsat, CBBsat
    std::array<QLineEdit*, 3> Edgain{};  // EdRsat, EdGsat, EdBsat
    QCheckBox* CBrotate = nullptr;
    QLineEdit* Edangle = nullptr;
    QCheckBox* CBMirror = nullptr;
    QRadioButton* RBhori = nullptr;
    QRadioButton* RBverti = nullptr;
    QCheckBox* CBnegativ = nullptr;
    QCheckBox* CBResize = nullptr;
    QCheckBox* CBAll = nullptr;
    QPushButton* BnTest = nullptr;
    QPushButton* BnCancel = nullptr;
    QPushButton* BnApply = nullptr;
    QLabel* histogram = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void CBResizeClick();
    void applyOne();
    void applyAll();

    Workspace& ws_;
    TForm6* form6_;
    EnhanceHost host_;
    Image testedSource_;  // the picture the last Test started from
};

}  // namespace veltran
