// Wires the enhancement dialog into the program: "Enhance" in the image window opens it and
// tests at once; Test shows its picture in the result window; Apply writes and lists files.
#include <QListWidget>
#include <QTimer>

#include "app/io/imagefiles.h"
#include "app/progress_window.h"
#include "app/result_window.h"
#include "app/windows.h"
#include "editing/ui/enhance_dialog.h"
#include "editing/ui/image_window.h"
#include "engine/stacking.h"
#include "toolkit/messages.h"

namespace veltran {

// Builds the dialog's host from callbacks into the main, image and result windows and hands it
// over with setHost. The lambdas keep raw window pointers and references to ws and windows, so all
// of these must outlive the host's use.
void connectEnhancement(Workspace& ws, Windows& windows)
{
    TForm1* form1 = windows.form1;
    TForm3* form3 = windows.form3;
    TForm4* form4 = windows.form4;
    TFormparam* dialog = windows.formparam;
    ImageList* list = &form1->imageList();

    EnhanceHost host;
    host.picture = [form3]() -> const Image& { return form3->picture(); };
    // The picture is shown first, then stretched by the zoom, then the result window is raised
    // above the others.
    host.showResult = [form4](const Image& picture, double zoom) {
        form4->showPicture(picture);
        form4->stretch_res_image(zoom);
        form4->raise();
    };
    host.stopSlideShow = [form1] { form1->Timer1->stop(); };
    host.showImageWindow = [form3] {
        form3->show();
        form3->raise();
    };
    host.entries = [list] { return list->lines(); };
    host.run.load = [](Workspace& w, const std::string& name) { loadimage(w, name); };
    host.run.probe = [](Workspace& w, const std::string& name) { return framesizefromheader(w.current_folder + name); };
    host.run.source_metadata = [](Workspace& w, const std::string& name) {
        takesourcemetadata(w, w.current_folder + name);
    };
    host.run.show_source = [form3](const Image& picture, const std::string& name) {
        form3->showEntry(picture, QString::fromStdString(name));
    };
    host.run.show_result = [form4, &ws](const EnhanceOutcome& out) {
        form4->showPicture(out.picture);
        form4->stretch_res_image(out.result_zoom);
        // After each result shown in a batch run, the load size is taken from ws.bmp_load and
        // stored as 16-bit values.
        ws.load_width = std::uint16_t(ws.bmp_load.width());
        ws.load_height = std::uint16_t(ws.bmp_load.height());
    };
    host.run.list_replace = [list](int index, const std::string& entry) {
        list->replaceEntry(index, QString::fromStdString(entry));
    };
    const auto finished = [form1, form4, list](const std::string& name) {
        list->select(0);
        list->refreshCaption();
        form4->setWindowTitle(QString::fromStdString("VELTRAN Result:" + name));
        form4->raise();
        form1->setResultCommandsEnabled(true);
    };
    host.applied = [list, finished](const std::string& saved) {
        const QString name = QString::fromStdString(saved);
        // The saved name is added unmarked at the top of the list only when istneu holds for both
        // its unmarked and marked forms. Otherwise the list is left unchanged before finishing.
        if (list->istneu(listrules::unmarkedEntry(name)) && list->istneu(listrules::markedEntry(name)))
            list->insertAt(0, listrules::unmarkedEntry(name));
        finished(saved);
    };
    // A batch run finishes the same way as a single save, using the last saved name.
    host.appliedAll = finished;
    dialog->setHost(std::move(host));

    // The image window's picture is copied into ws.bmp_scratch before the dialog shows.
    // BnTestClick then runs at once, so the result window shows an enhanced picture as soon as the
    // handler fires.
    form3->setHandler("Enhanceimage1", [form1, form3, form4, dialog, &ws, &windows] {
        form1->hidePanels();
        if (form3->finishRetouch) form3->finishRetouch();
        windows.form7->Ready();
        form3->clearselection();
        form4->show();
        form4->setImage1Visible(true);
        form4->setWindowTitle("VELTRAN: Test  E n h a n c e m e n t");
        ws.bmp_scratch = form3->picture();
        dialog->show();
        dialog->raise();
        dialog->BnTestClick();
    });
}

}  // namespace veltran
