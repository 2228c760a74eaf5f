// The image window: shows the picture of the image list entry last clicked, or one an editing
// tool produced, and is the canvas of the editing tools.
#pragma once

#include <QMainWindow>

class QLabel;
class QScrollArea;

namespace veltran {

struct Workspace;

class TForm3 : public QMainWindow {
    Q_OBJECT
public:
    TForm3(Workspace& ws, QWidget* mainWindow);

    QScrollArea* scrollArea() const { return scroll_; }
    QPoint scrollPosition() const;
    // Redraws the picture at `image_zoom`.
    void redrawAtZoom();

private:
    Workspace& ws_;
    QScrollArea* scroll_;
    QLabel* Image1_;
};

}  // namespace veltran
