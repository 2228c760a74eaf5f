// Creation and placement of the result window.
#include "app/result_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "engine/workspace.h"
#include "toolkit/shellwindow.h"

namespace veltran {

TForm4::TForm4(Workspace& ws, QWidget* mainWindow) : QMainWindow(nullptr), ws_(ws)
{
    setObjectName("TForm4");
    setWindowTitle("VELTRAN  -  R e s u l t");
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    Image0_ = new QLabel;
    Image0_->setObjectName("Image0");
    scroll_->setWidget(Image0_);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCentralWidget(scroll_);
    const QColor colour = mainWindow->palette().color(QPalette::Window);
    toolkit::setWindowColour(this, colour);
    toolkit::setWindowColour(scroll_->viewport(), colour);

    // Right half of the screen below the main window.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int mainHeight = mainWindow->frameGeometry().height();
    setGeometry(screen.x() + screen.width() / 2, screen.y() + mainHeight + 1, screen.width() / 2,
                screen.height() - mainHeight - 30);
    ws_.result_zoom = ws_.image_zoom;
}

QPoint TForm4::scrollPosition() const
{
    return {scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value()};
}

// The result window stays for the whole run; the user cannot close it.
void TForm4::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace veltran
