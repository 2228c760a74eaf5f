// Wires the stacking and colour panels into the main window and the result and image windows: the menu
// items that show it and start a run, and what a run shows when it ends.
#include <QFont>
#include <QGroupBox>
#include <QPainter>
#include <QTimer>

#include "app/colour_stack_panel.h"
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

// The windows a run over the marked entries shows itself in.
StackingPanelHost panelHost(Workspace& ws, Windows& windows)
{
    TForm1* form1 = windows.form1;
    TForm3* form3 = windows.form3;
    TForm4* form4 = windows.form4;
    ImageList* list = &form1->imageList();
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
    return host;
}

void connectStackingPanel(Workspace& ws, Windows& windows)
{
    TForm1* form1 = windows.form1;
    auto* panel = new StackingPanel(ws, form1->GBSharp);
    form1->stackingPanel = panel;
    form1->GBSharp->resize(std::max(600, panel->sizeHint().width() + 8), 177);
    panel->setHost(panelHost(ws, windows));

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

namespace veltran {

void connectColourPanel(Workspace& ws, Windows& windows)
{
    TForm1* form1 = windows.form1;
    TForm4* form4 = windows.form4;
    auto* panel = new ColourStackPanel(ws, form1->GBColor);
    form1->colourPanel = panel;
    StackingPanelHost host = panelHost(ws, windows);
    // The result window offers the flip to the depth map and runs it once: the result shows.
    host.runFinished = [form1, form4, list = &form1->imageList()](const StackOutcome&) {
        form4->Showcomposition1->setText("[&Flip view=] Depth map");
        form4->Showcomposition1->setEnabled(true);
        form4->Showcomposition1Click();
        form1->setResultCommandsEnabled(true);
        list->select(0);
        list->refreshCaption();
        form4->update3DViewItem();
    };
    panel->setHost(std::move(host));
    // The target colour is the colour-and-brush dialog's; until that dialog takes the choice
    // over, the platform's colour dialog picks it.
    panel->chooseColour = [panel](std::uint32_t current) -> std::optional<std::uint32_t> {
        const auto c = toolkit::chooseColour(panel, QColor(int(current & 0xFF), int(current >> 8 & 0xFF), int(current >> 16 & 0xFF)));
        if (!c) return std::nullopt;
        return std::uint32_t(c->red()) | std::uint32_t(c->green()) << 8 | std::uint32_t(c->blue()) << 16;
    };

    form1->setHandler("Selecttargetcolours1", [form1, panel] {
        form1->showPanel(form1->GBColor);
        panel->prepareShow();
    });
}

}  // namespace veltran
