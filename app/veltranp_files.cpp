// The main window's file commands: saving the result or the depth map under a chosen name, and
// printing the result window's picture.
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "app/io/imagefiles.h"
#include "engine/errors.h"
#include "app/veltranp.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"

namespace veltran {

namespace {

// Keeps `current_folder` on the save folder for the duration of one save, also when it fails.
class FolderForSave {
public:
    FolderForSave(Workspace& ws, const std::string& folder) : ws_(ws), saved_(ws.current_folder)
    {
        ws_.current_folder = folder;
    }
    ~FolderForSave() { ws_.current_folder = saved_; }

private:
    Workspace& ws_;
    std::string saved_;
};

}  // namespace

QPoint printPlacement(const QSize& page, const QSize& picture)
{
    return {(page.width() - picture.width()) / 2, (page.height() - picture.height()) / 2};
}

void TForm1::saveUnderChosenName(const Image& picture, const QString& title)
{
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::SaveFile;
    request.title = title;
    request.folder = QString::fromStdString(ws_.last_save_folder);
    request.filters = {"JPEG (*.jpg)", "Bitmap (*.bmp)", "PNG (*.png)", "GIF (*.gif)", "All files (*)"};
    const QStringList chosen = toolkit::chooseFiles(this, request);
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen.first());
    // An empty name or a lone blank does nothing.
    if (info.fileName().compare(" ") <= 0) return;
    const bool refused = dateida(info.absoluteFilePath().toStdString(), [] {
        return toolkit::askYesNo("Overwrite existing file?") == toolkit::Answer::Yes;
    });
    if (refused) return;
    QString folder = info.absolutePath();
    if (!folder.endsWith('/')) folder += '/';
    ws_.last_save_folder = folder.toStdString();
    FolderForSave during(ws_, ws_.last_save_folder);
    savejpg(ws_, picture, info.fileName().toStdString());
}

void TForm1::SaveResult1Click()
{
    const Image* picture = resultPicture ? resultPicture() : &ws_.bmp_result;
    if (!picture || picture->empty()) return;
    saveUnderChosenName(*picture, "Save  R E S U L T as");
}

void TForm1::Save3Dmap1Click()
{
    if (ws_.bmp_depthmap.empty()) return;
    saveUnderChosenName(ws_.bmp_depthmap, "Save depth map as");
}

void TForm1::Print1Click()
{
    const Image* picture = resultPicture ? resultPicture() : &ws_.bmp_result;
    if (!picture || picture->empty()) return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QImage copy = toolkit::toQImage(*picture);
    QPainter painter;
    if (!painter.begin(&printer)) throw UserError("The printer could not be started.");
    // One picture pixel per printer dot, centred; a picture larger than the page is cut on all sides.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    painter.drawImage(printPlacement(page.size(), copy.size()), copy);
    painter.end();
}

}  // namespace veltran
