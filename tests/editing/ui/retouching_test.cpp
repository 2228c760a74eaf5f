// The retouching tools in the program: a paintbrush stroke and a clone into the result made
// with mouse events through the windows, Undo, and the files "Save with new name" writes.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/io/image_decoder.h"
#include "app/result_window.h"
#include "app/windows.h"
#include "editing/retouch.h"
#include "editing/ui/image_window.h"
#include "editing/ui/picture_view.h"
#include "editing/ui/retouch_dialogs.h"
#include "engine/workspace.h"
#include "support/pictures.h"
#include "support/scripted_dialogs.h"

using namespace veltran;

namespace {

class RetouchingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows = createWindows(ws, {settings.path() + "/veltran.ini", {}});
        ws.current_folder = folder.path().toStdString() + "/";
        ws.output_format = ".bmp";
        // image_zoom is fixed at 100, so the view positions sent below are picture positions.
        ws.image_zoom = 100;
        windows->form1->imageList().clear();
    }

    // Sends one mouse event straight to target, at a position in target's own coordinates. button
    // is the button that changed, and held is the set of buttons down afterwards.
    void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }
    // A left-button stroke over the image window's picture.
    void stroke(std::initializer_list<QPoint> points)
    {
        QWidget* view = windows->form3->view();
        mouse(view, QEvent::MouseButtonPress, *points.begin(), Qt::LeftButton, Qt::LeftButton);
        for (QPoint p : points) mouse(view, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        mouse(view, QEvent::MouseButtonRelease, *(points.end() - 1), Qt::LeftButton, Qt::NoButton);
    }
    void rightClick(QPoint at)
    {
        QWidget* view = windows->form3->view();
        mouse(view, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        mouse(view, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    }

    QTemporaryDir settings, folder;
    Workspace ws;
    std::unique_ptr<Windows> windows;
    veltran::testing::ScriptedMessages messages;
};

const Image::Bgr kGrey{100, 100, 100};

}  // namespace

TEST_F(RetouchingTest, PaintbrushStrokeUndoAndSaveWithNewName)
{
    TForm3* f3 = windows->form3;
    TForm9* f9 = windows->form9;
    f3->showPicture(veltran::testing::filled(80, 60, kGrey));
    ws.loaded_file_name = "photo.jpg";
    f3->action("Paintbrush1")->trigger();
    EXPECT_EQ(ws.mouse_tool, 1);
    EXPECT_TRUE(f9->isVisible());
    // The red box feeds the paint colour, so 200 typed there reads back as 200.
    f9->EdR->setText("200");
    EXPECT_EQ(f9->paintColour(), 200u);
    f9->GBSetWidth->Edbrush->setText("6");
    // The width box reaches the image window's brush size.
    EXPECT_EQ(f3->state().brush_size, 6);

    stroke({{30, 30}, {34, 30}});
    Image expected = veltran::testing::filled(80, 60, kGrey);
    // The expected picture paints the stroke's two points with the same brush. Bgr {0, 0, 200} is
    // red 200.
    paintstep(expected, 30, 30, 6, {0, 0, 200});
    paintstep(expected, 34, 30, 6, {0, 0, 200});
    EXPECT_EQ(f3->picture(), expected);
    EXPECT_TRUE(f3->state().image_modified);

    f3->action("UndoCtrlZ1")->trigger();  // the stroke's snapshot
    EXPECT_EQ(f3->picture(), veltran::testing::filled(80, 60, kGrey));

    stroke({{40, 20}, {41, 21}});
    // Saving under a new name takes the first numbered name in the output format and lists it
    // unmarked. It also returns to the rectangle tool and hides the dialog, all without a
    // question.
    f9->BnSaveNew->click();
    EXPECT_TRUE(QFile::exists(folder.filePath("vnenh-01.bmp")));
    EXPECT_EQ(windows->form1->imageList().entry(0), "[_] vnenh-01.bmp");
    EXPECT_EQ(f3->windowTitle(), "VELTRAN Image: vnenh-01.bmp");
    EXPECT_EQ(ws.mouse_tool, 0);  // back to the rectangle
    EXPECT_FALSE(f9->isVisible());
    EXPECT_TRUE(messages.asked.empty());

    // "Overwrite current image" on a file the program did not make asks first; Cancel saves nothing.
    ws.loaded_file_name = "photo.jpg";
    f3->action("Paintbrush1")->trigger();
    stroke({{40, 20}, {42, 22}});
    // The scripted answer Cancel declines the question, so photo.jpg is never written.
    messages.answers = {toolkit::Answer::Cancel};
    f9->BnOverwrite->click();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text, "Overwrite photo.jpg?");
    EXPECT_FALSE(QFile::exists(folder.filePath("photo.jpg")));

    // A file the program made is overwritten without a question, in its own format.
    ws.loaded_file_name = "vnstkd_sup1.png";
    f3->action("Paintbrush1")->trigger();
    stroke({{40, 20}, {42, 22}});
    f9->BnOverwrite->click();
    EXPECT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(QFile::exists(folder.filePath("vnstkd_sup1.png")));
    EXPECT_EQ(ws.output_format, ".png");
}

TEST_F(RetouchingTest, CloneIntoTheResultRepairsItAndItsDepthMap)
{
    TForm3* f3 = windows->form3;
    TForm4* f4 = windows->form4;
    TForm9* f9 = windows->form9;
    ws.marked_count = 4;
    ws.shown_marked_number = 2;  // the second of four marked frames: depth code 127
    ws.stacked_count = 4;
    // The depth map is the same uniform grey as the result, so any change to it shows.
    ws.bmp_depthmap = veltran::testing::filled(80, 60, kGrey);
    ws.result_zoom = 100;
    f4->showPicture(veltran::testing::filled(80, 60, kGrey));
    f3->showPicture(veltran::testing::filled(80, 60, {0, 200, 0}));
    f3->action("Clonetoresultimage1")->trigger();
    // Choosing the clone tool shows 0 as the source x.
    EXPECT_EQ(f9->LbSrcX->text(), "0");
    f9->GBSetWidth->Edbrush->setText("4");

    // A right click in the image window sets the source and leaves the target unset, shown as '?'.
    rightClick({30, 30});  // the source in the image window
    EXPECT_EQ(f9->LbSrcX->text(), "30");
    EXPECT_EQ(f9->Lbtargx->text(), "?");
    // The result window's handlers are called directly. The target (35, 32) less the source (30,
    // 30) gives the offset 5, 2.
    f4->Image0MouseDown({35, 32}, Qt::RightButton, Qt::NoModifier);  // the target in the result
    f4->Image0MouseUp({35, 32}, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(f9->Lbdeltax->text(), "5");
    EXPECT_EQ(f9->LbDeltay->text(), "2");

    // A one-point stroke at the source (30, 30) paints the result at (30 + 5, 30 + 2) and leaves
    // the result's own (30, 30) grey.
    stroke({{30, 30}});
    EXPECT_NE(f4->picture().pixel(35, 32), kGrey);
    EXPECT_EQ(f4->picture().pixel(30, 30), kGrey);
    EXPECT_NE(ws.bmp_depthmap.pixel(30, 30), kGrey);  // the depth map at the source position
    EXPECT_EQ(ws.bmp_depthmap.pixel(35, 32), kGrey);

    // One Undo restores both the result and the depth map.
    f3->action("UndoCtrlZ1")->trigger();
    EXPECT_EQ(f4->picture(), veltran::testing::filled(80, 60, kGrey));
    EXPECT_EQ(ws.bmp_depthmap, veltran::testing::filled(80, 60, kGrey));

    stroke({{30, 30}, {31, 30}});
    // Saving the clone writes the result, not the image window's picture, as vnsharpclone.bmp and
    // makes it bmp_result.
    f9->BnSaveNew->click();
    EXPECT_TRUE(QFile::exists(folder.filePath("vnsharpclone.bmp")));
    EXPECT_EQ(decodePictureFile(folder.filePath("vnsharpclone.bmp").toStdString()), f4->picture());
    EXPECT_EQ(ws.bmp_result, f4->picture());
    EXPECT_EQ(f4->windowTitle(), "VELTRAN Image: vnsharpclone.bmp");
    EXPECT_TRUE(messages.asked.empty());
}
