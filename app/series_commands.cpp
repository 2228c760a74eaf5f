// Menu commands over the marked series and the depth of the last stack: "Insert intermediate
// images", "Flip depth map" and "Save depth map as grey bitmap".
#include <vector>

#include "app/result_window.h"
#include "app/stacking_panel.h"
#include "app/windows.h"
#include "depth3d/depth_utilities.h"
#include "engine/intermediate.h"

namespace veltran {

void connectSeriesCommands(Workspace& ws, Windows& windows)
{
    TForm1* form1 = windows.form1;
    TForm4* form4 = windows.form4;
    ImageList* list = &form1->imageList();

    const StackingPanelHost host = panelHost(ws, windows);
    form1->setHandler("Insertintermediateimages1", [&ws, list, host] {
        if (ws.marked_count <= 1) return;
        std::vector<std::string> lines = list->lines();
        // The list counts the marked entries as they are put in, so a run that ends early
        // leaves list and count telling what was written.
        struct Refresh {
            ImageList* list;
            ~Refresh() { list->refreshCaption(); }
        } refresh{list};
        Insertintermediateimages1Click(ws, lines, panelHooks(host));
    });

    form1->setHandler("Flipdepthmap1", [&ws] {
        if (ws.depthmap_ready) flipdepth(ws.bmp_depthindex, ws.bmp_depthmap, ws.depth_colours);
    });

    form1->setHandler("Setdepthmaptogreyscale1", [&ws, list, form4] {
        std::vector<std::string> lines = list->lines();
        const GreyDepthOutcome out = Setdepthmaptogreyscale1Click(ws, lines);
        if (out.listed) list->insertAt(0, QString::fromStdString(lines.front()));
        list->refreshCaption();
        form4->showPicture(ws.bmp_load);
    });
}

}  // namespace veltran
