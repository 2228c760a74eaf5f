// Plain top-level windows.
#include "toolkit/shellwindow.h"

#include <QPalette>

namespace veltran::toolkit {

ShellWindow::ShellWindow(const QString& className, const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(className);
    setWindowTitle(caption);
}

void setWindowColour(QWidget* window, const QColor& colour)
{
    QPalette p = window->palette();
    p.setColor(QPalette::Window, colour);
    // Captions and labels drawn straight on the window stay readable on the dark screen colours.
    p.setColor(QPalette::WindowText, colour.lightness() < 128 ? QColor(230, 230, 230) : QColor(0, 0, 0));
    window->setPalette(p);
    window->setAutoFillBackground(true);
}

}  // namespace veltran::toolkit
