// Creating the program's windows.
#include "app/windows.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "app/align_command.h"
#include "app/help_window.h"
#include "app/progress_window.h"
#include "app/rename_dialog.h"
#include "app/stack_folders_dialog.h"
#include "app/result_window.h"
#include "app/slideshow.h"
#include "depth3d/ui/file_generators.h"
#include "depth3d/ui/form3d.h"
#include "depth3d/ui/merge_dialog.h"
#include "editing/ui/edit_dialogs.h"
#include "editing/ui/enhance_dialog.h"
#include "editing/ui/image_window.h"
#include "editing/ui/retouch_dialogs.h"

namespace veltran {

// Deleting in reverse creation order removes the later windows first, among them those built with
// a pointer to an earlier one (form3 and form4 take form1). Members still null are deleted as
// no-ops.
Windows::~Windows()
{
    auto all = inCreationOrder();
    for (auto it = all.rbegin(); it != all.rend(); ++it) delete *it;
}

std::vector<QWidget*> Windows::inCreationOrder() const
{
    // The destructor walks this list backwards, so a window added to the struct has to be added
    // here as well, or it is never deleted.
    return {form1,  form2,     form3,  form4,  formparam, form6,  form8,       form9,
            form10, form11,    form12, form7,  form14,    form15, formMerge,   form18,
            formStackFolders, formRelief, form19, form16, form3d};
}

std::vector<QWidget*> Windows::toolWindows() const
{
    // The main, image and result windows are not among them.
    return {form2, form3d, formparam, form6, form7, form8, form9, form10, form11, form12, form14, form15};
}

std::unique_ptr<Windows> createWindows(Workspace& ws, const StartOptions& options)
{
    auto w = std::make_unique<Windows>();
    w->form1 = new TForm1(ws, options);
    // This runs while every other member is still null.
    w->form1->setWindows(w.get());
    w->form2 = new TForm2;
    w->form3 = new TForm3(ws, w->form1);
    w->form4 = new TForm4(ws, w->form1);
    w->form6 = new TForm6(ws);
    // formparam is given form6, so form6 has to be created first.
    w->formparam = new TFormparam(ws, w->form6);
    // form8 is handed form1's image list, which is why form1 comes first.
    w->form8 = new TForm8(ws, w->form1->imageList());
    w->form9 = new TForm9;
    w->form10 = new TForm10;
    w->form11 = new TForm11;
    w->form12 = new TForm12;
    w->form7 = new TForm7(ws);
    w->form14 = new TForm14;
    w->form15 = new TForm15;
    w->formMerge = new TFormMerge;
    w->form18 = new TForm18;
    w->formStackFolders = new TFormStackFolders(ws);
    w->formRelief = new TFormRelief;
    w->form19 = new TForm19;
    w->form16 = new TForm16;
    w->form3d = new TForm3d(ws);
    // The connect calls come only after all 21 windows exist, since each receives the whole
    // Windows.
    connectProgressWindow(ws, *w);
    connectResultWindow(ws, *w);
    connectImageWindow(ws, *w);
    connectImageList(ws, *w);
    connectStackingPanel(ws, *w);
    connectColourPanel(ws, *w);
    connectSeriesCommands(ws, *w);
    connectCorrectionCommands(ws, *w);
    connect3DDialog(ws, *w);
    connectRetouching(ws, *w);
    connectEnhancement(ws, *w);
    connectStackFolders(ws, *w);
    connectRename(ws, *w);
    connectEditCommands(ws, *w);
    connectSlideShow(ws, *w);
    connectFileGenerators(ws, *w);
    connectHelp(ws, *w);
    // The lambda copies the two window pointers rather than capturing the local w, and holds ws by
    // reference, so ws has to outlive the main window.
    w->form1->setHandler("Autoadjustxypositions1", [&ws, form1 = w->form1, form4 = w->form4] {
        Autoadjustxypositions1Click(ws, form1->imageList(), *form4);
    });
    // Started with file names: the image window shows the first entry itself.
    if (ws.started_with_files && ws.marked_count > 0) {
        {
            // Blocking the list's signals keeps selecting row 0 from reaching its connected
            // handlers. The block ends with the inner scope, before the image window is told about
            // the entry directly.
            const QSignalBlocker quiet(w->form1->ListBox1);
            w->form1->ListBox1->setCurrentRow(0);
        }
        w->form3->showStartEntry(listrules::fileName(w->form1->imageList().entry(0)));
    }

    w->form1->show();
    w->form3->show();
    w->form4->show();
    // Raising after the three show calls leaves the main window above the image and result
    // windows.
    w->form1->raise();
    return w;
}

}  // namespace veltran
