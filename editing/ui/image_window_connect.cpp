// The image window's connections to the windows and modules around it.
#include <QTimer>

#include "app/io/imagefiles.h"
#include "app/result_window.h"
#include "app/windows.h"
#include "editing/ui/image_window.h"

namespace veltran {

void connectImageWindow(Workspace& ws, Windows& windows)
{
    TForm3* form3 = windows.form3;
    TForm4* form4 = windows.form4;
    TForm1* form1 = windows.form1;
    // Each callback keeps the window pointers it needs by copy and the workspace by reference, so
    // ws must outlive form3's callbacks; the file name is passed on as a standard string.
    form3->followInResult = [form4](const SynopsisView&) { form4->followImageWindow(); };
    form3->setResultPicture = [form4](const Image& picture) { form4->showPicture(picture); };
    form3->loadimage = [&ws](const QString& fileName) { loadimage(ws, fileName.toStdString()); };
    form3->stopSlideShow = [form1] { form1->Timer1->stop(); };
}

}  // namespace veltran
