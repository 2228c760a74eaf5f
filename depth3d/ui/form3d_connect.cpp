// Wires the 3D dialog into the program: "3D view" in the result window opens it, a run puts
// its pictures into the result window (and with "[R]+[ L]" the right view into the image
// window) and its files into the image list.
#include <QCheckBox>
#include <QListWidget>
#include <QTimer>

#include "app/io/image_decoder.h"
#include "app/io/imagefiles.h"
#include "app/result_window.h"
#include "engine/errors.h"
#include "engine/stacking.h"
#include "app/windows.h"
#include "depth3d/animated_gif.h"
#include "depth3d/ui/form3d.h"
#include "editing/ui/image_window.h"
#include "toolkit/messages.h"

namespace veltran {

void connect3DDialog(Workspace& ws, Windows& windows)
{
    TForm1* form1 = windows.form1;
    TForm3* form3 = windows.form3;
    TForm4* form4 = windows.form4;
    TForm3d* form3d = windows.form3d;
    ImageList* list = &form1->imageList();

    Form3dHost host;
    host.entries = [list] { return list->lines(); };
    View3DHooks& h = host.hooks;
    h.stop_slide_show = [form1] { form1->Timer1->stop(); };
    h.show_result_window = [form4] {
        form4->show();
        form4->raise();
    };
    h.result_window_width = [form4] { return form4->width(); };
    h.result_window_height = [form4] { return form4->height(); };
    h.show_result = [form4](const Image& picture, const std::string& caption) {
        form4->showPicture(picture);
        form4->setWindowTitle(QString::fromStdString(caption));
    };
    h.show_image = [form3](const Image& picture, const std::string& caption) {
        form3->showPicture(picture);
        form3->setWindowTitle(QString::fromStdString(caption));
    };
    h.list_insert = [list](int position, const std::string& entry) {
        list->insertAt(position, QString::fromStdString(entry));
    };
    h.round_done = [form4] { form4->raise(); };
    h.gif_delay = [form1] { return form1->Timer1->interval() / 10; };
    h.play_animation = [form4](const std::string& path, int delay) {
        form4->playAnimation(QString::fromStdString(path), gifspeed(delay));
    };
    host.runFinished = [form1, list](const View3DOutcome& out) {
        list->refreshCaption();
        form1->updateMenuStates();
        if (!out.left_out.empty())
            toolkit::showMessage({toolkit::Icon::Warning, toolkit::Buttons::Ok, QString::fromStdString(out.leftOutMessage())});
    };
    host.showMainWindow = [form1] { form1->show(); };
    readframesfrom(h, [&ws](const std::string& name) { return ws.current_folder + name; });
    h.result_caption = [form4](const std::string& caption) { form4->setWindowTitle(QString::fromStdString(caption)); };
    form3d->setHost(std::move(host));
    form3d->setReliefDialog(windows.formRelief);

    form4->open_3d_dialog = [form3d] {
        form3d->show();
        form3d->raise();
        form3d->activateWindow();
    };
    // New images start a new series: the stepwise option is taken back.
    form1->onImagesAdding = [form3d] { form3d->CBStep->setChecked(false); };
}

}  // namespace veltran
