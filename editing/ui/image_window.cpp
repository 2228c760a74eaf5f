// Creation and placement of the image window.
#include "editing/ui/image_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "engine/workspace.h"
#include "toolkit/shellwindow.h"

namespace veltran {

TForm3::TForm3(Workspace& ws, QWidget* mainWindow) : QMainWindow(nullptr), ws_(ws)
{
    setObjectName("TForm3");
    setWindowTitle("VELTRAN - Selected  I m a g e");
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    Image1_ = new QLabel;
    Image1_->setObjectName("Image1");
    scroll_->setWidget(Image1_);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCentralWidget(scroll_);
    toolkit::setWindowColour(this, mainWindow->palette().color(QPalette::Window));
    toolkit::setWindowColour(scroll_->viewport(), mainWindow->palette().color(QPalette::Window));

    // Left half of the screen below the main window.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int mainHeight = mainWindow->frameGeometry().height();
    setGeometry(screen.x() + 2, screen.y() + mainHeight + 1, screen.width() / 2,
                screen.height() - mainHeight - 30);
}

QPoint TForm3::scrollPosition() const
{
    return {scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value()};
}

void TForm3::redrawAtZoom() {}

}  // namespace veltran
