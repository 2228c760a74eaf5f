// The image window's Edit menu and its annotation, clipboard and merge tools in the program:
// selections dragged and cropped, the whole series cropped to the same rectangle, the clipboard
// drawn on, text and a scale bar placed and saved, a larger frame, points clicked for a merge
// and two pictures mounted side by side.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/result_window.h"
#include "app/windows.h"
#include "depth3d/merge.h"
#include "depth3d/ui/merge_dialog.h"
#include "editing/framing.h"
#include "editing/selection.h"
#include "editing/text_draw.h"
#include "editing/ui/edit_dialogs.h"
#include "editing/ui/image_window.h"
#include "editing/ui/picture_view.h"
#include "editing/ui/retouch_dialogs.h"
#include "engine/workspace.h"
#include "support/pictures.h"
#include "support/scripted_dialogs.h"
#include "toolkit/platform.h"

using namespace veltran;
using veltran::testing::filled;

namespace {

// Blue is x + seed, green 2y and red seed, so crops and mounts can be compared with the source
// position by position and told apart by seed.
Image pattern(int w, int h, int seed)
{
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, {std::uint8_t(x + seed), std::uint8_t(y * 2), std::uint8_t(seed)});
    return img;
}

// Fixture building the whole window set over one Workspace, with settings in one temporary folder
// and pictures in another; ScriptedMessages records the message boxes in `asked`, which the tests
// count.
class EditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings go to their own temporary folder, so no ini file outside the test is read or
        // written.
        windows = createWindows(ws, {settings.path() + "/veltran.ini", {}});
        ws.current_folder = folder.path().toStdString() + "/";
        ws.output_format = ".bmp";
        // The clicks below use picture pixels; the expectations, such as the bar at 20, 30 after a
        // click there, rely on 100 % zoom.
        ws.image_zoom = 100;
        windows->form1->imageList().clear();
        // A picture left on the clipboard by another test would otherwise be pasted by the
        // clipboard tool.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    // Writes the files and lists them marked; the first is shown in the image window.
    void series(std::initializer_list<std::pair<const char*, Image>> files)
    {
        ImageList& list = windows->form1->imageList();
        for (const auto& [name, picture] : files) {
            // Files are encoded and written for real so the program loads them from disk; each is
            // added to the list as a marked entry.
            writeFileAtomically(folder.filePath(name).toStdString(), encodeBmp(picture));
            list.appendMarked(name);
        }
        // Selecting entry 0 and calling the list's click handler loads it into the image window,
        // as a user's click would.
        list.select(0);
        windows->form1->ListBox1Click();
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QWidget* view = windows->form3->view();
        // sendEvent delivers at once, so the picture can be checked right after each call; the
        // global position is mapped from the same point.
        QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    }
    void dragSelection(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A move with the left button held between press and release is what makes this a drag
        // rather than a click.
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, at, button, button);
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    Image file(const char* name) { return decodePictureFile(folder.filePath(name).toStdString()); }
    bool exists(const char* name) { return QFile::exists(folder.filePath(name)); }
    QString entry(int i) { return windows->form1->imageList().entry(i); }

    QTemporaryDir settings, folder;
    Workspace ws;
    std::unique_ptr<Windows> windows;
    veltran::testing::ScriptedMessages messages;
};

}  // namespace

TEST_F(EditCommandsTest, CropSelectionAndEveryMarkedImageToTheSameRectangle)
{
    TForm3* f3 = windows->form3;
    series({{"a.bmp", pattern(60, 50, 1)}, {"b.bmp", pattern(60, 50, 2)}});

    // Without a selection the series is not cropped.
    f3->action("C1")->trigger();
    // With no selection, cropping the series asks one message and writes nothing.
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_FALSE(exists("clip_a.bmp"));
    EXPECT_FALSE(f3->action("Cropselection1")->isEnabled());

    // Dragged up and left from (50, 40) to (10, 20); the area is columns 10 … 49 and rows 20 … 39.
    dragSelection({50, 40}, {10, 20});
    EXPECT_TRUE(f3->action("Cropselection1")->isEnabled());
    f3->action("C1")->trigger();
    const selection::Area area{10, 20, 50, 40};
    EXPECT_EQ(file("clip_a.bmp"), selection::copyArea(pattern(60, 50, 1), area));
    EXPECT_EQ(file("clip_b.bmp"), selection::copyArea(pattern(60, 50, 2), area));
    EXPECT_EQ(entry(0), "[X] clip_a.bmp");
    EXPECT_EQ(entry(1), "[X] clip_b.bmp");
    EXPECT_EQ(f3->picture().width(), 40);  // the first marked entry is shown
    // The successful crop adds no message.
    EXPECT_EQ(messages.asked.size(), 1u);

    // A single crop of the shown picture gets the next numbered name and an unmarked line.
    dragSelection({5, 5}, {25, 15});
    f3->action("Cropselection1")->trigger();
    // The single crop is taken from the picture now shown, which is already the first crop, and
    // takes the first free numbered name.
    EXPECT_EQ(file("clip-01.bmp"), selection::copyArea(selection::copyArea(pattern(60, 50, 1), area), {5, 5, 25, 15}));
    EXPECT_EQ(entry(0), "[_] clip-01.bmp");
    EXPECT_EQ(f3->picture().width(), 20);
    EXPECT_FALSE(selection::usable(f3->state()));
}

TEST_F(EditCommandsTest, ClipboardPasteAndDrawingItOnTheImage)
{
    TForm3* f3 = windows->form3;
    TForm15* f15 = windows->form15;
    series({{"a.bmp", filled(40, 30, {50, 50, 50})}, {"b.bmp", filled(40, 30, {60, 60, 60})}});
    f3->action("Drawclipboardonimage1")->trigger();
    EXPECT_TRUE(f15->isVisible());
    // The clipboard is empty here, so the click changes nothing and Apply saves nothing.
    click({5, 5});  // nothing on the clipboard: nothing happens
    EXPECT_EQ(f3->picture(), filled(40, 30, {50, 50, 50}));
    f15->BnApply->click();
    EXPECT_FALSE(exists("vnenh-01.bmp"));

    QGuiApplication::clipboard()->setImage(toolkit::toQImage(filled(6, 4, {0, 0, 255})));
    // A 6 × 4 picture at x 36 in a 40-wide picture: only columns 36 … 39 are drawn.
    click({36, 5});  // cut at the right edge
    Image expected = filled(40, 30, {50, 50, 50});
    drawpicture(expected, filled(6, 4, {0, 0, 255}), 36, 5);
    EXPECT_EQ(f3->picture(), expected);
    f15->BnUndo->click();
    EXPECT_EQ(f3->picture(), filled(40, 30, {50, 50, 50}));

    click({2, 3});
    // With CBAll every marked image gets the same paste at (2, 3) and is saved under the "enh#"
    // prefix.
    f15->CBAll->setChecked(true);
    f15->BnApply->click();
    Image b = filled(40, 30, {60, 60, 60});
    drawpicture(b, filled(6, 4, {0, 0, 255}), 2, 3);
    EXPECT_EQ(file("enh#b.bmp"), b);
    EXPECT_TRUE(exists("enh#a.bmp"));
    EXPECT_EQ(entry(1), "[X] enh#b.bmp");
    // After Apply the dialog closes and the mouse tool returns to 0.
    EXPECT_EQ(ws.mouse_tool, 0);
    EXPECT_FALSE(f15->isVisible());

    // "Paste": the clipboard becomes the picture.
    f3->action("Paste1")->trigger();
    EXPECT_EQ(f3->picture(), filled(6, 4, {0, 0, 255}));
    EXPECT_EQ(f3->windowTitle(), "W/H: 6/4");
}

TEST_F(EditCommandsTest, TextAndScaleBarArePlacedUndoneAndSaved)
{
    TForm3* f3 = windows->form3;
    TForm11* f11 = windows->form11;
    TForm12* f12 = windows->form12;
    const Image grey = filled(200, 100, {200, 200, 200});
    series({{"IMG1.bmp", grey}, {"enhIMG2.bmp", grey}});

    f3->action("Insertscalebar1")->trigger();
    EXPECT_TRUE(f12->isVisible());
    click({20, 30});
    Image bar = grey;
    drawbar(bar, 20, 30, 105, 10, {0, 0, 0});
    EXPECT_EQ(f3->picture(), bar);
    // A bar width of 0 is refused with a message and the picture keeps the first bar.
    f12->EdScaleX->setText("0");
    click({20, 60});
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(messages.asked[0].text.contains("at least 1 pixel"));
    EXPECT_EQ(f3->picture(), bar);
    f12->BnSave->click();
    // Save writes the shown picture under the next numbered name and adds an unmarked entry at the
    // top.
    EXPECT_EQ(file("vnenh-01.bmp"), bar);
    EXPECT_EQ(entry(0), "[_] vnenh-01.bmp");
    EXPECT_FALSE(f12->isVisible());
    EXPECT_EQ(ws.mouse_tool, 0);

    // Two texts, both undone; Save before a click does nothing.
    windows->form1->imageList().select(1);
    windows->form1->ListBox1Click();
    f3->action("Inserttext1")->trigger();
    // Nothing has been placed yet, so Save writes nothing and the dialog stays open.
    f11->BNSaveText->click();
    EXPECT_TRUE(f11->isVisible());
    click({10, 10});
    click({10, 50});
    EXPECT_NE(f3->picture(), grey);
    // One Undo removes both texts.
    f11->BNTextUndo->click();
    EXPECT_EQ(f3->picture(), grey);

    // Vertical text on every marked image: IMG1 becomes enhIMG1, enhIMG2 keeps its name in the
    // output format.
    f11->RBVertical->setChecked(true);
    f11->EdText->setText("100 µm");
    click({100, 90});
    f11->CBTextAll->setChecked(true);
    // Switching to ".png" changes the copies' names: IMG1 gets the prefix, and enhIMG2 keeps its
    // name because the extension differs from its source.
    ws.output_format = ".png";
    f11->BNSaveText->click();
    Image written = grey;
    // The expected picture uses TextFont{}, so the dialog's defaults must draw the same text.
    drawtext(written, 100, 90, "100 µm", TextFont{}, true);
    EXPECT_EQ(file("enhIMG1.png"), written);
    EXPECT_EQ(file("enhIMG2.png"), written);
    EXPECT_FALSE(f11->isVisible());
    EXPECT_EQ(ws.mouse_tool, 0);
}

TEST_F(EditCommandsTest, DrawIntoLargerFrames)
{
    TForm16* f16 = windows->form16;
    series({{"a.bmp", pattern(40, 30, 1)}, {"b.bmp", pattern(40, 30, 2)}});
    windows->form3->action("Copyintolargerframes1")->trigger();
    EXPECT_TRUE(f16->isVisible());
    EXPECT_EQ(f16->LbCurrX->text(), "40");
    EXPECT_EQ(f16->Lbmarked->text(), "Marked images: 2");
    // 39 is narrower than the 40-pixel pictures, so Go writes nothing.
    f16->EdX->setText("39");  // smaller than the picture: nothing
    f16->EdY->setText("50");
    f16->BnGo->click();
    EXPECT_FALSE(exists("vna.bmp"));
    f16->EdX->setText("61");
    f16->PnWhite->clicked();
    f16->BnGo->click();
    // Offsets: (61 − 40 + 1) div 2 = 11 across and (50 − 30) div 2 = 10 down.
    EXPECT_EQ(file("vnb.bmp"), drawinframe(pattern(40, 30, 2), 61, 50, {255, 255, 255}, 11, 10));
    // The entries are renamed in place and stay marked.
    EXPECT_EQ(entry(0), "[X] vna.bmp");
}

TEST_F(EditCommandsTest, MergePointsClickedInBothWindowsAndSideBySide)
{
    TForm3* f3 = windows->form3;
    TForm4* f4 = windows->form4;
    TFormMerge* merge = windows->formMerge;
    series({{"left.bmp", pattern(40, 30, 1)}, {"right.bmp", pattern(30, 20, 2)}});
    ws.result_zoom = 100;
    f4->showPicture(pattern(30, 20, 2));
    f3->action("Merge")->trigger();
    EXPECT_TRUE(merge->isVisible());
    // A right click in the image window sets the first point; right clicks in the result window
    // set the second, and x 500 is limited to 29, the last column of the 30-wide picture.
    click({10, 5}, Qt::RightButton);
    f4->Image0MouseUp({2, 1}, Qt::RightButton, Qt::NoModifier);
    f4->Image0MouseUp({500, 1}, Qt::RightButton, Qt::NoModifier);  // limited to the picture
    EXPECT_EQ(merge->Edx1->text(), "10");
    EXPECT_EQ(merge->Edy1->text(), "5");
    EXPECT_EQ(merge->Edx2->text(), "29");
    // The field is changed by hand before Go, and the merge uses 2, not 29.
    merge->Edx2->setText("2");
    merge->BnGo->click();
    const Image merged = mergeimages(pattern(40, 30, 1), 10, 5, pattern(30, 20, 2), 2, 1);
    EXPECT_EQ(file("merged.bmp"), merged);
    EXPECT_EQ(f4->picture(), merged);
    EXPECT_EQ(ws.result_zoom, 100);
    EXPECT_EQ(entry(0), "[_] merged.bmp");
    EXPECT_FALSE(merge->isVisible());

    // Mounts the two marked pictures side by side; the output name is built from both file names.
    windows->form1->action("Mountimagessidebyside1")->trigger();
    EXPECT_EQ(file("SBS_leftp_rightp.bmp"), mountsidebyside(pattern(40, 30, 1), pattern(30, 20, 2)));
    EXPECT_EQ(entry(0), "[_] SBS_leftp_rightp.bmp");
}

TEST_F(EditCommandsTest, CopyToResultWindowAndToDepthMap)
{
    TForm3* f3 = windows->form3;
    TForm4* f4 = windows->form4;
    // No series is loaded; the picture is shown directly in the image window.
    f3->showPicture(pattern(20, 10, 3));
    f3->action("Copytoresultwindow1")->trigger();
    EXPECT_EQ(f4->picture(), pattern(20, 10, 3));
    EXPECT_EQ(ws.bmp_result, pattern(20, 10, 3));
    EXPECT_TRUE(ws.result_ready);
    // The 3D view stays off until a depth map exists.
    EXPECT_FALSE(f4->N3Dview1->isEnabled());
    f3->action("Copyto2Dmap1")->trigger();
    EXPECT_TRUE(ws.depthmap_ready);
    EXPECT_EQ(f4->picture(), ws.bmp_depthmap);
    EXPECT_TRUE(f4->N3Dview1->isEnabled());
}
