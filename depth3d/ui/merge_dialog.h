// "Merge or stitch two images" (`TFormMerge`): the corresponding points of the image window's
// and the result window's pictures, filled by right clicks in both windows, and "Merge".
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace veltran {

class TFormMerge : public QWidget {
    Q_OBJECT
public:
    explicit TFormMerge(QWidget* parent = nullptr);
    QLineEdit* Edx1 = nullptr;
    QLineEdit* Edy1 = nullptr;
    QLineEdit* Edx2 = nullptr;
    QLineEdit* Edy2 = nullptr;
    QPushButton* BnGo = nullptr;
    QPushButton* BnCancel = nullptr;

    // The point clicked in the first (image window) or second (result window) picture.
    void setPoint(bool second, int x, int y);
    // The four edits as whole numbers (the conversion error for text that is no number).
    int value(QLineEdit* edit) const;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace veltran
