// The menu commands that treat the marked entries as a series of exposures: "Average marked
// images", "Auto-adjust brightness", "Divide by 1st image", and the three set-ups of the panel
// "Set background etc." whose Go runs the correction.
#include <QGroupBox>
#include <QMenu>
#include <vector>

#include "app/background_panel.h"
#include "app/result_window.h"
#include "app/stacking_panel.h"
#include "app/windows.h"
#include "editing/ui/image_window.h"
#include "engine/averaging.h"
#include "engine/brightness.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"

namespace veltran {

namespace {

// The list counts and captions what a run put in, also when it ends early.
struct RefreshList {
    ImageList* list;
    ~RefreshList() { list->refreshCaption(); }
};

void tellLeftOut(const SeriesOutcome& out)
{
    if (!out.left_out.empty())
        toolkit::showMessage({toolkit::Icon::Warning, toolkit::Buttons::Ok, QString::fromStdString(out.message())});
}

}  // namespace

void connectCorrectionCommands(Workspace& ws, Windows& windows)
{
    TForm1* form1 = windows.form1;
    TForm3* form3 = windows.form3;
    TForm4* form4 = windows.form4;
    ImageList* list = &form1->imageList();
    const StackingPanelHost host = panelHost(ws, windows);

    auto* panel = new BackgroundPanel(ws, form1->GBbackground);
    form1->backgroundPanel = panel;
    panel->setHost(host);
    panel->runFinished = [form1, form4, list](const SeriesOutcome& out) {
        list->refreshCaption();
        if (out.saved.empty()) return;
        form4->setImage1Visible(false);
        form4->Edit1->setEnabled(true);
        form4->Showcomposition1->setEnabled(false);
        form4->show();
        form4->raise();
        form1->raise();
    };
    // Until the colour-and-brush dialog takes the choice over, the platform's colour dialog picks it.
    panel->chooseColour = [panel](std::uint32_t current) -> std::optional<std::uint32_t> {
        const auto c = toolkit::chooseColour(panel, QColor(int(current & 0xFF), int(current >> 8 & 0xFF), int(current >> 16 & 0xFF)));
        if (!c) return std::nullopt;
        return std::uint32_t(c->red()) | std::uint32_t(c->green()) << 8 | std::uint32_t(c->blue()) << 16;
    };

    form1->setHandler("Averagemarked1", [&ws, form1, form4, list, host] {
        if (ws.marked_count == 0) return;
        std::vector<std::string> lines = list->lines();
        RefreshList refresh{list};
        if (host.stopSlideShow) host.stopSlideShow();
        const SeriesOutcome out = Averagemarked1Click(ws, lines, panelHooks(host));
        form1->setResultCommandsEnabled(true);
        list->select(0);
        form4->setImage1Visible(false);
        form4->show();
        form4->raise();
        tellLeftOut(out);
        tellMetadataNote(ws);
    });

    form1->setHandler("Autoadjustbrightness1", [&ws, list, host] {
        if (ws.marked_count <= 1) return;
        std::vector<std::string> lines = list->lines();
        RefreshList refresh{list};
        Autoadjustbrightness1Click(ws, lines, panelHooks(host));
    });

    form1->setHandler("Divideby1stimage1", [&ws, form3, list, host] {
        if (ws.marked_count <= 1) return;
        std::vector<std::string> lines = list->lines();
        RefreshList refresh{list};
        const SeriesOutcome out = Divideby1stimage1Click(ws, lines, panelHooks(host));
        if (out.ran) form3->showPicture(ws.bmp_load);
    });

    // The colour proposed from the image window's picture becomes the colour-and-brush
    // dialog's current colour (and so the panel's).
    auto propose = [form3, panel] {
        if (form3->picture().empty()) return;
        const Image::Bgr c = searchbgcolour(form3->picture());
        const std::uint32_t colour = std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16;
        if (panel->proposeColour)
            panel->proposeColour(colour);
        else
            panel->setColour(colour);
    };
    auto setUp = [form1, panel](CorrectionMode mode) {
        form1->showPanel(form1->GBbackground);
        panel->setUp(mode);
    };
    form1->setHandler("Addsubtract1stimage1", [&ws, setUp] {
        if (ws.marked_count < 2) return;
        ws.last_operation = 9;
        setUp(CorrectionMode::AddSubtract);
    });
    form1->setHandler("Setbackground1", [&ws, setUp, propose] {
        if (ws.marked_count < 2) return;
        if (ws.last_operation != 5) propose();
        ws.last_operation = 5;
        setUp(CorrectionMode::Background);
    });
    form1->setHandler("Setwhitebalance1", [&ws, setUp, propose] {
        if (ws.marked_count == 0) return;
        if (ws.last_operation != 10) propose();
        ws.last_operation = 10;
        setUp(CorrectionMode::WhiteBalance);
    });
}

}  // namespace veltran
