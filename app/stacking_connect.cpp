// Wires the stacking panel into the main window and the result and image windows: the menu
// items that show it and start a run, and what a run shows when it ends.
#include <QFont>
#include <QGroupBox>
#include <QPainter>
#include <QTimer>

#include "app/result_window.h"
#include "app/stacking_panel.h"
#include "app/windows.h"
#include "editing/ui/image_window.h"
#include "toolkit/platform.h"

namespace veltran {

namespace {
// The overlay carries its caption in the picture, as the image window shows it.
Image withCaption(const Image& picture, const QString& text)
{
    QImage canvas = toolkit::toQImage(picture);
    QPainter p(&canvas);
    QFont font("Arial");
    font.setPixelSize(19);  // 14 points at the usual 96 dots per inch
    p.setFont(font);
    p.setPen(Qt::white);
    const QRect box = p.boundingRect(QRect(5, 5, canvas.width(), canvas.height()), Qt::AlignLeft | Qt::AlignTop, text);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    p.end();
    return toolkit::fromQImage(canvas);
}
}  // namespace

void connectStackingPanel(Workspace& ws, Windows& windows)
{
    TForm1* form1 = windows.form1;
    TForm3* form3 = windows.form3;
    TForm4* form4 = windows.form4;
    ImageList* list = &form1->imageList();

    auto* panel = new StackingPanel(ws, form1->GBSharp);
    form1->stackingPanel = panel;
    form1->GBSharp->resize(std::max(600, panel->sizeHint().width() + 8), 177);

    StackingPanelHost host;
    host.entries = [list] { return list->hasEntries() ? list->entries() : QStringList{}; };
    host.insertEntry = [list](int position, const QString& entry) { list->insertAt(position, entry); };
    host.replaceEntry = [list](int index, const QString& entry) { list->replaceEntry(index, entry); };
    host.showResultWindow = [form4, &ws] { form4->stretch_res_image(ws.image_zoom); };
    host.showResult = [form4](const Image& picture) { form4->showPicture(picture); };
    host.resultCaption = [form4](const QString& caption) { form4->setWindowTitle(caption); };
    host.showOverlay = [form3](const Image& picture, const QString& text) {
        form3->showPicture(withCaption(picture, text));
    };
    host.runFinished = [form1, form4, list](const StackOutcome&) {
        form4->Showcomposition1->setText(StackOutcome::kFlipCaption);
        form4->Showcomposition1->setEnabled(true);
        form1->setResultCommandsEnabled(true);
        list->select(0);
        list->refreshCaption();
        form4->update3DViewItem();
    };
    host.slideShowRunning = [form1] { return form1->Timer1->isActive(); };
    host.stopSlideShow = [form1] { form1->Timer1->stop(); };
    host.back = [form1] { form1->hidePanels(); };
    panel->setHost(std::move(host));

    form1->setHandler("Setstackingparameters1", [form1, panel] {
        form1->showPanel(form1->GBSharp);
        panel->prepareShow();
    });
    form1->setHandler("Selectsharpareas1", [form1, panel] {
        form1->showPanel(form1->GBSharp);
        panel->prepareShow();
        panel->BnGoStackClick();
    });
}

}  // namespace veltran
