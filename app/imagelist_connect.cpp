// Wires the image list to the windows around it: a click shows the entry in the image window,
// the image window steps through the list and takes dropped entries, .mpo files are split
// when they are added, and the result window's picture is what "Save result as " saves.
#include <QListWidget>

#include "app/io/imagefiles.h"
#include "app/result_window.h"
#include "app/windows.h"
#include "depth3d/mpo_split.h"
#include "editing/ui/image_window.h"

namespace veltran {

void connectImageList(Workspace& ws, Windows& windows)
{
    TForm1* form1 = windows.form1;
    TForm3* form3 = windows.form3;
    TForm4* form4 = windows.form4;
    ImageList* list = &form1->imageList();

    form1->loadEntry = [&ws, form3, list](int index) {
        const QString name = listrules::fileName(list->entry(index));
        form3->keepmidpoint();
        loadimage(ws, name.toStdString());
        form3->showEntry(ws.bmp_load, name);
    };
    form1->splitMpo = [](const QString& path) { splitmpo(path.toStdString()); };
    form1->onListClickStarts = [form3] { form3->kreisweg(); };
    form1->afterLoadZoom = [form3] { form3->applyLoadZoom(); };
    form1->resultPicture = [form4]() -> const Image* { return &form4->picture(); };

    form3->list.count = [list] { return list->hasEntries() ? list->count() : 0; };
    form3->list.selected = [list] { return list->hasEntries() ? list->selectedIndex() : -1; };
    form3->list.show = [form1, list](int index) {
        list->select(index);
        form1->ListBox1Click();
    };
    form1->ListBox1->setDragEnabled(true);
    form1->ListBox1->setDragDropMode(QAbstractItemView::DragOnly);

    form4->show_load_in_image_window = [form3, &ws] {
        form3->showPicture(ws.bmp_load);
        form3->show();
        form3->raise();
    };
}

}  // namespace veltran
