// The MPO and animated GIF generator dialogs and the 3D dialog's rocking GIF in the whole
// program: names shown and proposed, files written, the list entry, the result window playing
// the GIF at the slide show's pace, and what is refused.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/result_window.h"
#include "app/slideshow.h"
#include "app/windows.h"
#include "depth3d/animated_gif.h"
#include "depth3d/mpo_split.h"
#include "depth3d/mpo_write.h"
#include "depth3d/ui/file_generators.h"
#include "depth3d/ui/form3d.h"
#include "editing/ui/image_window.h"
#include "support/pictures.h"
#include "support/scripted_dialogs.h"

using namespace veltran;

namespace {

class Generators : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ini file named here lies inside the temporary settings folder, so the windows built
        // for the test keep their settings there.
        windows = createWindows(ws, {settings.path() + "/veltran.ini", {}});
        // The trailing slash matters: picture and exists join current_folder and a bare file name
        // with no separator between them.
        ws.current_folder = photos.path().toStdString() + "/";
    }
    TForm1& main() { return *windows->form1; }
    // Replaces the main list with the given lines. The "[X] " or "[_] " prefix on each line
    // decides whether the generators treat that entry as marked.
    void entries(std::initializer_list<const char*> lines)
    {
        main().imageList().clear();
        for (const char* e : lines) main().imageList().addIfNew(e);
    }
    // Writes a 12 × 8 gradient into the current folder, with blue from x * 20 and green from y *
    // 30. The red value is given so that two pictures differ. A name ending in .jpg is
    // JPEG-encoded, and any other name becomes a BMP.
    void picture(const std::string& name, int red)
    {
        Image img(12, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) img.setPixel(x, y, {std::uint8_t(x * 20), std::uint8_t(y * 30), std::uint8_t(red)});
        writeFileAtomically(ws.current_folder + name, name.ends_with(".jpg") ? encodeJpeg(img) : encodeBmp(img));
    }
    bool exists(const std::string& name) const { return QFile::exists(QString::fromStdString(ws.current_folder + name)); }

    QTemporaryDir settings, photos;
    Workspace ws;
    std::unique_ptr<Windows> windows;
    // Each message box the program raises is recorded in asked, so the tests count messages
    // instead of answering a dialog.
    veltran::testing::ScriptedMessages messages;
};

}  // namespace

TEST_F(Generators, MpoDialogFusesTheFirstTwoMarkedJpgs)
{
    // The cast gives the test the TForm18 members: its labels, its name field and its Go button.
    auto* form18 = static_cast<TForm18*>(windows->form18);
    picture("left.jpg", 10);
    picture("scene_right01.jpg", 200);
    // Only the two marked entries are jpgs to fuse; the unmarked other.jpg has no file and is
    // passed over.
    entries({"[_] other.jpg", "[X] left.jpg", "[X] scene_right01.jpg"});
    main().action("Fusemarkedimages12tompofile1")->trigger();
    ASSERT_TRUE(form18->isVisible());
    EXPECT_EQ(form18->LbName1->text(), "left.jpg");
    EXPECT_EQ(form18->LbName2->text(), "scene_right01.jpg");
    // The proposed name starts with the first stem, then _X_, then the end of the second stem.
    EXPECT_EQ(form18->EdMPOname->text(), "left_X_ght01.mpo");
    EXPECT_TRUE(form18->BnAniGo->isEnabled());
    form18->BnAniGo->click();
    EXPECT_FALSE(form18->isVisible());
    // mpoparts splits the written file back into its pictures, so two parts means both JPEGs went
    // in.
    EXPECT_EQ(mpoparts(readWholeFile(ws.current_folder + "left_X_ght01.mpo")).size(), 2u);
    EXPECT_EQ(main().imageList().count(), 3);  // the MPO file is not listed
    EXPECT_TRUE(messages.asked.empty());

    // A name typed with a folder is refused and the dialog stays.
    form18->show();
    // This name carries a parent-folder part.
    form18->EdMPOname->setText("../up.mpo");
    form18->BnAniGo->click();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(form18->isVisible());
    form18->close();

    // Only one marked jpg.
    entries({"[X] left.jpg", "[X] b.png"});
    // Showing the dialog again reads the list afresh. b.png is not a jpg, so no pair can be
    // formed.
    form18->show();
    EXPECT_EQ(form18->LbName1->text(), kMpoNotFound);
    EXPECT_EQ(form18->LbName2->text(), "");
    EXPECT_EQ(form18->EdMPOname->text(), kMpoNamePlaceholder);
    EXPECT_FALSE(form18->BnAniGo->isEnabled());
}

TEST_F(Generators, GifDialogWritesListsAndPlays)
{
    auto* form14 = static_cast<TForm14*>(windows->form14);
    auto* form10 = static_cast<TForm10*>(windows->form10);
    for (int i = 0; i < 3; ++i) picture("f" + std::to_string(i) + ".bmp", 40 * i);
    entries({"[X] f0.bmp", "[X] f1.bmp", "[X] f2.bmp"});
    // The slide show's timer sets the GIF frame delay: 300 ms is 30 hundredths of a second, the
    // value the byte scan below looks for.
    main().Timer1->setInterval(300);
    EXPECT_EQ(main().action("Generateanimatedgif1")->shortcut(), QKeySequence("Ctrl+G"));
    main().action("Generateanimatedgif1")->trigger();
    ASSERT_TRUE(form14->isVisible());
    EXPECT_EQ(form14->EdGifname->text(), "animated.gif");
    // The slide show's back-and-forth option is ticked by default, which is why three pictures
    // give four frames.
    EXPECT_TRUE(form10->RBSlideBack->isChecked());
    form14->BnAniGo->click();
    EXPECT_FALSE(form14->isVisible());
    // The streamed text is only evaluated when the assertion fails, so asked[0] is read only when
    // a message exists.
    ASSERT_TRUE(messages.asked.empty()) << messages.asked[0].text.toStdString();
    const Bytes gif = readWholeFile(ws.current_folder + "animated.gif");
    int frames = 0;
    // Counts GIF graphic control extensions: introducer 0x21, label 0xF9 and block size 4, then a
    // packed byte that is skipped, then the little-endian delay, whose low byte must be 30 and
    // high byte 0. The bound i + 5 < size keeps every read in range.
    for (std::size_t i = 0; i + 5 < gif.size(); ++i)
        if (gif[i] == 0x21 && gif[i + 1] == 0xF9 && gif[i + 2] == 4 && gif[i + 4] == 30 && gif[i + 5] == 0) ++frames;
    EXPECT_EQ(frames, 4);  // 1, 2, 3, 2, each for 30 hundredths
    // The written GIF is added at the top of the list, unmarked.
    EXPECT_EQ(main().imageList().entry(0), "[_] animated.gif");
    EXPECT_TRUE(windows->form4->animationRunning());
    // Any other picture in the result window ends the animation.
    windows->form4->showPicture(veltran::testing::filled(5, 5, {1, 2, 3}));
    EXPECT_FALSE(windows->form4->animationRunning());

    // Nothing marked: a message, no file.
    entries({"[_] f0.bmp"});
    form14->EdGifname->setText("none.gif");
    form14->show();
    form14->BnAniGo->click();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text, kNoMarkedForGif);
    EXPECT_FALSE(exists("none.gif"));
}

TEST_F(Generators, RockingGifFromThe3DDialog)
{
    TForm3d& dialog = *windows->form3d;
    // The output format is BMP, yet the rocking layout leaves only a GIF behind; the BMP files for
    // each eye are not kept.
    ws.output_format = ".bmp";
    ws.bmp_result = Image(40, 30);
    ws.bmp_depthindex = Image(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            ws.bmp_result.setPixel(x, y, {std::uint8_t(x * 6), std::uint8_t(y * 8), 90});
            ws.bmp_depthindex.setPixel(x, y, {50, 0, std::uint8_t(x * 6)});
        }
    ws.bmp_background = veltran::testing::filled(40, 30, {1, 1, 1});
    // Both flags are needed; without them Go stops with the message that the stacked image or
    // depth map is not defined.
    ws.result_ready = ws.depthmap_ready = true;
    ws.stacked_count = 2;
    // The 3D dialog reads this main list, in which two of the three entries are marked.
    entries({"[X] a.jpg", "[_] b.jpg", "[X] c.jpg"});

    ASSERT_TRUE(dialog.RBrocking->isEnabled());
    dialog.RBrocking->setChecked(true);
    dialog.BnGo3D->click();
    ASSERT_TRUE(messages.asked.empty()) << messages.asked[0].text.toStdString();
    // The name carries the right view's angle, which is minus half the viewing angle 3, so y-1.5;
    // the left view would be y1.5.
    const std::string gif = "vnzax40_pd1_vie3_x0_y-1.5_z0.gif";
    EXPECT_TRUE(exists(gif));
    EXPECT_FALSE(exists("vnzax40_pd1_vie3_x0_y-1.5_z0.bmp"));
    EXPECT_FALSE(exists("vnzax40_pd1_vie3_x0_y1.5_z0.bmp"));
    EXPECT_EQ(main().imageList().entries(),
              (QStringList{"[_] " + QString::fromStdString(gif), "[X] a.jpg", "[_] b.jpg", "[X] c.jpg"}));
    // marked_count is counted again after the insert and stays 2, because the new GIF entry is
    // unmarked.
    EXPECT_EQ(ws.marked_count, 2);
    EXPECT_EQ(windows->form3->windowTitle(), "VELTRAN: " + QString::fromStdString(gif));
    EXPECT_TRUE(windows->form4->animationRunning());
}
