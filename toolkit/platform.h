// Small services of the window system: the event pump, the busy cursor, file and folder
// dialogs (behind a seam tests can answer), and conversions between our picture and QImage.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "engine/image.h"

class QWidget;

namespace veltran::toolkit {

// Lets pending window events run once (repaints, clicks on Stop).
void processEvents();

// The busy cursor for the whole screen while a long operation runs.
void setBusyCursor(bool busy);

struct FileDialogRequest {
    enum class Kind { OpenFiles, SaveFile, Folder } kind = Kind::OpenFiles;
    QString title;
    QString folder;
    QStringList filters;  // "Caption (*.a *.b)"
};

using FileDialogHandler = std::function<QStringList(const FileDialogRequest&)>;
// Installs a handler that answers every following file dialog; returns the previous one.
FileDialogHandler setFileDialogHandler(FileDialogHandler handler);

// Each returns the chosen paths (empty on Cancel).
QStringList chooseFiles(QWidget* parent, const FileDialogRequest& request);

// The platform's colour dialog, behind a seam like the file dialogs: the chosen colour, or
// nothing on Cancel.
using ColourDialogHandler = std::function<std::optional<QColor>(const QColor& initial)>;
ColourDialogHandler setColourDialogHandler(ColourDialogHandler handler);
std::optional<QColor> chooseColour(QWidget* parent, const QColor& initial);

// A QImage that shares the picture's rows (valid while the picture is unchanged): for display.
QImage displayView(const Image& image);
// A deep copy into our picture type, 24-bit blue-green-red.
Image fromQImage(const QImage& image);
// A deep copy as QImage (for the clipboard and printing).
QImage toQImage(const Image& image);

}  // namespace veltran::toolkit
