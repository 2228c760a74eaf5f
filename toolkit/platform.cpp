// Event pump, cursor, file dialogs and picture conversions.
#include "toolkit/platform.h"

#include <QApplication>
#include <QCursor>
#include <QColorDialog>
#include <QFileDialog>
#include <cstring>

namespace veltran::toolkit {

void processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void setBusyCursor(bool busy)
{
    if (busy) {
        // Only one override cursor is pushed, however often busy is requested.
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
}

namespace {
FileDialogHandler& fileHandlerSlot()
{
    // Empty until a handler is installed, which selects the real dialogs.
    static FileDialogHandler handler;
    return handler;
}
}  // namespace

FileDialogHandler setFileDialogHandler(FileDialogHandler handler)
{
    FileDialogHandler previous = std::move(fileHandlerSlot());
    fileHandlerSlot() = std::move(handler);
    return previous;
}

QStringList chooseFiles(QWidget* parent, const FileDialogRequest& r)
{
    // An installed handler answers instead of any dialog, and the parent is then unused.
    if (fileHandlerSlot()) return fileHandlerSlot()(r);
    // ";;" is QFileDialog's separator between filter entries.
    const QString filter = r.filters.join(";;");
    switch (r.kind) {
    case FileDialogRequest::Kind::OpenFiles:
        return QFileDialog::getOpenFileNames(parent, r.title, r.folder, filter);
    case FileDialogRequest::Kind::SaveFile: {
        const QString f = QFileDialog::getSaveFileName(parent, r.title, r.folder, filter);
        // Cancel yields an empty name, turned into an empty list so every kind answers Cancel the
        // same way.
        return f.isEmpty() ? QStringList{} : QStringList{f};
    }
    case FileDialogRequest::Kind::Folder: {
        // A folder choice takes no filters.
        const QString f = QFileDialog::getExistingDirectory(parent, r.title, r.folder);
        return f.isEmpty() ? QStringList{} : QStringList{f};
    }
    }
    return {};
}

namespace {
ColourDialogHandler& colourHandlerSlot()
{
    static ColourDialogHandler handler;
    return handler;
}
}  // namespace

ColourDialogHandler setColourDialogHandler(ColourDialogHandler handler)
{
    ColourDialogHandler previous = std::move(colourHandlerSlot());
    colourHandlerSlot() = std::move(handler);
    return previous;
}

std::optional<QColor> chooseColour(QWidget* parent, const QColor& initial)
{
    if (colourHandlerSlot()) return colourHandlerSlot()(initial);
    const QColor c = QColorDialog::getColor(initial, parent);
    // QColorDialog returns an invalid colour on Cancel.
    if (!c.isValid()) return std::nullopt;
    return c;
}

QImage displayView(const Image& image)
{
    if (image.empty()) return {};
    // Grey pictures have one byte per pixel, colour ones three bytes in blue-green-red order.
    const auto format = image.isGrey() ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
    // This QImage constructor wraps the picture's buffer without copying it; passing the stride
    // keeps padded rows aligned.
    return QImage(image.data(), image.width(), image.height(), qsizetype(image.stride()), format);
}

Image fromQImage(const QImage& source)
{
    // Converting first makes each row byte-compatible with the picture; rows are then copied one
    // by one since the two row strides may differ.
    const QImage src = source.convertToFormat(QImage::Format_BGR888);
    Image out(src.width(), src.height());
    for (int y = 0; y < src.height(); ++y) std::memcpy(out.row(y), src.constScanLine(y), out.rowBytes());
    return out;
}

// copy() detaches the result from the picture's buffer, so it stays valid after the picture
// changes.
QImage toQImage(const Image& image) { return displayView(image).copy(); }

}  // namespace veltran::toolkit
