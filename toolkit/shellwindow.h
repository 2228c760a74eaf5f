// A top-level window of the program that is created once at start and afterwards only shown
// and hidden. Its object name is the window's class name, so code and tests can find it.
#pragma once

#include <QWidget>

namespace veltran::toolkit {

class ShellWindow : public QWidget {
    Q_OBJECT
public:
    ShellWindow(const QString& className, const QString& caption, QWidget* parent = nullptr);
};

// Paints a window's background in one colour.
void setWindowColour(QWidget* window, const QColor& colour);

}  // namespace veltran::toolkit
