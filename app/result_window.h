// The result window: shows the stacked result, its depth map or whatever an operation made.
#pragma once

#include <QMainWindow>

class QLabel;
class QScrollArea;

namespace veltran {

struct Workspace;

class TForm4 : public QMainWindow {
    Q_OBJECT
public:
    TForm4(Workspace& ws, QWidget* mainWindow);

    QScrollArea* scrollArea() const { return scroll_; }
    QPoint scrollPosition() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Workspace& ws_;
    QScrollArea* scroll_;
    QLabel* Image0_;
};

}  // namespace veltran
