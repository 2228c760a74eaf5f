// Colour-based stacking, the depth utilities and intermediate images in the desktop program:
// the menu items and their enabled states, the colour panel's Go with the result window's flip,
// and the list entries the commands leave.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/colour_stack_panel.h"
#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/result_window.h"
#include "app/windows.h"
#include "editing/ui/retouch_dialogs.h"
#include "engine/sample_series.h"
#include "engine/workspace.h"
#include "support/scripted_dialogs.h"
#include "toolkit/platform.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

// Each test starts with three 64×48 frames of one rendered sample scene, saved as JPEG files,
// listed and all marked.
class ColourCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows = createWindows(ws, {settings.path() + "/veltran.ini", {}});
        folder = photos.path().toStdString() + "/";
        // The folder is set before listing, because the entries hold bare file names.
        ws.current_folder = folder;
        list().clear();
        SampleSeriesSettings set;
        set.width = 64;
        set.height = 48;
        set.frames = 3;
        // One scene is rendered, and sampleframe(scene, i) takes frame i of it, so the frames
        // belong to one series.
        const SampleScene scene = rendersamplescene(set);
        for (int i = 0; i < 3; ++i) {
            writeFileAtomically(folder + sampleframename(i), encodeJpeg(sampleframe(scene, i)));
            list().appendMarked(QString::fromStdString(sampleframename(i)));
        }
        // As opening the menu does.
        windows->form1->updateMenuStates();
    }

    ImageList& list() { return windows->form1->imageList(); }
    QAction* action(const char* name) { return windows->form1->action(name); }
    // The menu states are refreshed before each check, so the answer reflects marks changed since
    // the last refresh.
    bool enabled(const char* name)
    {
        windows->form1->updateMenuStates();
        return action(name)->isEnabled();
    }

    QTemporaryDir settings, photos;
    Workspace ws;
    std::unique_ptr<Windows> windows;
    std::string folder;
    ScriptedMessages messages;
};

}  // namespace

TEST_F(ColourCommandsTest, MenuItemsFollowTheMarks)
{
    // With all three entries marked, every one of these items is on.
    for (const char* name : {"Selecttargetcolours1", "Insertintermediateimages1", "Flipdepthmap1",
                             "Setdepthmaptogreyscale1", "Generate3Dviews1"})
        EXPECT_TRUE(enabled(name)) << name;
    list().setMark(1, false);
    list().setMark(2, false);
    EXPECT_TRUE(enabled("Selecttargetcolours1"));
    // With only one entry marked, target colours stay available but inserting intermediate images
    // does not.
    EXPECT_FALSE(enabled("Insertintermediateimages1"));
    list().setMark(0, false);
    EXPECT_FALSE(enabled("Selecttargetcolours1"));
    // With nothing marked, the flip item is still on, because it does not depend on the marks.
    EXPECT_TRUE(enabled("Flipdepthmap1"));
}

TEST_F(ColourCommandsTest, GoStacksByTheChosenColourAndShowsTheResult)
{
    action("Selecttargetcolours1")->trigger();
    ColourStackPanel* panel = windows->form1->colourPanel;
    ASSERT_TRUE(panel);
    EXPECT_FALSE(windows->form1->GBColor->isHidden());
    EXPECT_EQ(windows->form1->GBColor->title(), "Set target colour for stacking");
    EXPECT_EQ(panel->CBFilter->text(), "Strip non-target part");
    EXPECT_EQ(panel->CBFilter->toolTip(), "erase non-target colours in all pixels");

    // The target is chosen in the colour-and-brush dialog, which the panel's colour opens with
    // its colour part only; the colour typed there becomes the target.
    panel->PnTargetClick();
    TForm9* form9 = windows->form9;
    EXPECT_TRUE(form9->isVisible());
    EXPECT_FALSE(form9->GBSetWidth->isVisible());
    // The target colour starts at 0 in a new Workspace.
    EXPECT_EQ(ws.target_colour, 0u);
    form9->setColourBoxes(200, 120, 40);
    // Red goes in the low byte: 200 + 120·256 + 40·65536 = 2652360.
    EXPECT_EQ(ws.target_colour, 200u | 120u << 8 | 40u << 16);

    // With this set, the depth map is saved too, which gives the second "vnmap" entry.
    ws.auto_save_depthmap = true;
    panel->BnColorstart->click();
    // Both results are inserted unmarked at the top, and their names carry the target's red, green
    // and blue.
    EXPECT_EQ(list().entries().mid(0, 2),
              (QStringList{"[_] vncol_r200_g120_b40.bmp", "[_] vnmap_r200_g120_b40.bmp"}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder) + "vncol_r200_g120_b40.bmp"));
    EXPECT_EQ(windows->form4->Showcomposition1->text(), "[&Flip view=] Result");
    EXPECT_TRUE(windows->form4->Showcomposition1->isEnabled());
    EXPECT_EQ(windows->form4->windowTitle(), "VELTRAN: Result");
    EXPECT_TRUE(enabled("SaveResult1"));
    EXPECT_TRUE(ws.result_ready && ws.depthmap_ready);
    EXPECT_EQ(ws.stacked_count, 3);
    EXPECT_TRUE(messages.asked.empty());

    // Flip the depth, then save it as a grey bitmap twice: one entry, near parts light.
    const Image index = ws.bmp_depthindex;
    action("Flipdepthmap1")->trigger();
    // The depth code sits in the red byte, and the flip maps a code c to 255 - c; for example, 40
    // becomes 215.
    EXPECT_EQ(ws.bmp_depthindex.pixel(5, 5).r, 255 - index.pixel(5, 5).r);
    action("Setdepthmaptogreyscale1")->trigger();
    // A second save adds no second list entry for the same file name.
    action("Setdepthmaptogreyscale1")->trigger();
    EXPECT_EQ(list().entries().count("[_] depthmap_grey.bmp"), 1);
    EXPECT_EQ(list().entries().front(), "[_] depthmap_grey.bmp");
    // The grey file holds the code from before the flip, which is 255 minus the flipped code: 215
    // is written as 40.
    EXPECT_EQ(decodePictureFile(folder + "depthmap_grey.bmp").pixel(5, 5).r, index.pixel(5, 5).r);
}

TEST_F(ColourCommandsTest, GreyBitmapBeforeAnyStackSaysSo)
{
    // With no stack yet there is no depth map to convert, so the user is told and the list keeps
    // its three entries.
    action("Setdepthmaptogreyscale1")->trigger();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(messages.asked.front().text.contains("no depth map yet"));
    EXPECT_EQ(list().entries().size(), 3);
}

TEST_F(ColourCommandsTest, IntermediateImagesGoMarkedBetweenTheirParents)
{
    action("Insertintermediateimages1")->trigger();
    // Each neighbouring pair gets one "i" picture after its first frame, so three frames give two
    // inserted entries, all marked.
    EXPECT_EQ(list().entries(), (QStringList{"[X] sample_01.jpg", "[X] sample_01i.jpg", "[X] sample_02.jpg",
                                             "[X] sample_02i.jpg", "[X] sample_03.jpg"}));
    // marked_count is kept in step with the insertions, giving 3 + 2 = 5.
    EXPECT_EQ(ws.marked_count, 5);
    EXPECT_EQ(windows->form1->GBFiles->title().left(3), "5/0");
    EXPECT_TRUE(messages.asked.empty());
}
