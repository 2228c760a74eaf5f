// Averaging, brightness, division and the panel "Set background etc." in the desktop program:
// the panel's three set-ups, the target colour through the colour-and-brush dialog, Go, and
// the list entries and windows each command leaves.
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/background_panel.h"
#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/result_window.h"
#include "app/windows.h"
#include "editing/ui/image_window.h"
#include "editing/ui/retouch_dialogs.h"
#include "engine/workspace.h"
#include "support/scripted_dialogs.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

// Builds a flat 16×12 picture of one colour; the arguments are in blue, green, red order, as in
// Image::Bgr.
Image flat(std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    Image img(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) img.setPixel(x, y, {b, g, r});
    return img;
}

// Each test starts with three flat BMP frames, listed and all marked: f1 reddish (R 200, G and B
// 100), f2 grey 150 and f3 grey 210, with f1 shown in the image window.
class CorrectionCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows = createWindows(ws, {settings.path() + "/veltran.ini", {}});
        folder = photos.path().toStdString() + "/";
        ws.current_folder = folder;
        // With "asis", results keep their source's extension, so they are written as .bmp.
        ws.output_format = "asis";
        list().clear();
        const Image frames[] = {flat(100, 100, 200), flat(150, 150, 150), flat(210, 210, 210)};
        for (int i = 0; i < 3; ++i) {
            const std::string name = "f" + std::to_string(i + 1) + ".bmp";
            writeFileAtomically(folder + name, encodeBmp(frames[i]));
            list().appendMarked(QString::fromStdString(name));
        }
        // The white balance proposal is taken from the picture this window shows.
        windows->form3->showPicture(frames[0]);
        windows->form1->updateMenuStates();
    }

    ImageList& list() { return windows->form1->imageList(); }
    QAction* action(const char* name) { return windows->form1->action(name); }
    BackgroundPanel& panel() { return *windows->form1->backgroundPanel; }
    // The frames are flat, so the pixel at (3, 3) stands for the whole written picture.
    Image::Bgr written(const std::string& name) { return decodePictureFile(folder + name).pixel(3, 3); }

    QTemporaryDir settings, photos;
    Workspace ws;
    std::unique_ptr<Windows> windows;
    std::string folder;
    ScriptedMessages messages;
};

}  // namespace

TEST_F(CorrectionCommandsTest, PanelSetUpsShowTheirControls)
{
    // Each case holds a menu item, the last_operation code it sets, the panel caption, and whether
    // the factor, the note and the colour controls show.
    struct Case {
        const char* item;
        int code;
        const char* caption;
        bool factor, note, colour;
    };
    const Case cases[] = {
        {"Addsubtract1stimage1", 9, "Add or subtract 1st image", true, false, false},
        {"Setbackground1", 5, "Set background/flat field", true, true, true},
        {"Setwhitebalance1", 10, "Set white balance", false, false, true},
    };
    // The set-ups are triggered one after another without closing the panel, so each one must hide
    // the controls that the previous one showed.
    for (const Case& c : cases) {
        action(c.item)->trigger();
        EXPECT_EQ(ws.last_operation, c.code) << c.item;
        EXPECT_FALSE(windows->form1->GBbackground->isHidden());
        EXPECT_EQ(windows->form1->GBbackground->title(), c.caption);
        EXPECT_EQ(!panel().EdFactor->isHidden(), c.factor) << c.item;
        EXPECT_EQ(!panel().Label4->isHidden(), c.factor) << c.item;
        EXPECT_EQ(!panel().Label7->isHidden(), c.note) << c.item;
        EXPECT_EQ(!panel().PnBgColor->isHidden(), c.colour) << c.item;
        EXPECT_EQ(!panel().Label10->isHidden(), c.colour) << c.item;
    }
    EXPECT_EQ(panel().Label5->text(), "Factor +/- ");
    EXPECT_EQ(panel().EdFactor->text(), "-1");
    EXPECT_EQ(panel().BnBackadd->toolTip(), "BAck to main window");
    panel().BnBackadd->click();
    EXPECT_TRUE(windows->form1->GBbackground->isHidden());

    // With one marked entry white balance is still offered, the series operations are not.
    list().setMark(1, false);
    list().setMark(2, false);
    // The menu states are refreshed by hand after the marks change, as opening the menu would do.
    windows->form1->updateMenuStates();
    EXPECT_TRUE(action("Setwhitebalance1")->isEnabled());
    for (const char* name : {"Averagemarked1", "Addsubtract1stimage1", "Setbackground1", "Divideby1stimage1",
                             "Autoadjustbrightness1"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
}

TEST_F(CorrectionCommandsTest, WhiteBalanceProposesTheColourOnceAndGoCorrectsEveryFrame)
{
    // The image window shows a flat R 200, G 100, B 100: that is the proposal, and it becomes the
    // colour-and-brush dialog's colour.
    action("Setwhitebalance1")->trigger();
    // For R 200, G 100, B 100 with red in the low byte: 200 + 100·256 + 100·65536 = 6579400.
    const std::uint32_t proposed = 200u | 100u << 8 | 100u << 16;
    EXPECT_EQ(panel().colour(), proposed);
    EXPECT_EQ(windows->form9->paintColour(), proposed);

    // A colour chosen in the dialog is kept across another "Set white balance".
    panel().PnBgColorClick();
    EXPECT_TRUE(windows->form9->isVisible());
    windows->form9->setColourBoxes(190, 90, 110);
    const std::uint32_t chosen = 190u | 90u << 8 | 110u << 16;
    EXPECT_EQ(panel().colour(), chosen);
    // A different picture is shown, but the chosen colour remains.
    windows->form3->showPicture(flat(0, 0, 90));
    action("Setwhitebalance1")->trigger();
    EXPECT_EQ(panel().colour(), chosen);
    // Another operation in between: the next "Set white balance" proposes afresh.
    action("Addsubtract1stimage1")->trigger();
    windows->form3->showPicture(flat(100, 100, 200));
    action("Setwhitebalance1")->trigger();
    EXPECT_EQ(panel().colour(), proposed);

    panel().BnGoSetBG->click();
    // Go writes a "vn" copy of each marked frame and inserts the copies unmarked at the top; the
    // sources stay marked, so the count stays 3.
    EXPECT_EQ(list().entries().mid(0, 3), (QStringList{"[_] vnf1.bmp", "[_] vnf2.bmp", "[_] vnf3.bmp"}));
    const Image::Bgr grey = written("vnf1.bmp");
    // The reddish f1 comes out close to neutral: red 130 against green 128.
    EXPECT_EQ(int(grey.r), 130);
    EXPECT_EQ(int(grey.g), 128);
    EXPECT_FALSE(windows->form4->Showcomposition1->isEnabled());
    EXPECT_TRUE(windows->form4->Edit1->isEnabled());
    EXPECT_EQ(ws.marked_count, 3);
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(CorrectionCommandsTest, SubtractingTheFirstFromItselfGivesBlackAndNoPrefixIsRefused)
{
    // f1 twice in a row: the copy turns black.
    QFile::copy(QString::fromStdString(folder + "f1.bmp"), QString::fromStdString(folder + "g1.bmp"));
    // The entries are now f1, g1, f2, f3; unmarking f2 and f3 at indices 2 and 3 leaves f1 and g1
    // marked.
    list().insertAt(1, "[X] g1.bmp");
    ws.marked_count = 4;
    list().setMark(2, false);
    list().setMark(3, false);
    action("Addsubtract1stimage1")->trigger();
    panel().BnGoSetBG->click();
    EXPECT_EQ(list().entries().front(), "[_] vng1.bmp");
    const Image::Bgr black = written("vng1.bmp");
    // With the default factor of -1, g1 minus its identical f1 is 0 in every byte.
    EXPECT_EQ(int(black.b) + black.g + black.r, 0);

    // Without a prefix the results would replace the sources: refused, nothing written.
    ws.file_prefix.clear();
    const QStringList before = list().entries();
    panel().BnGoSetBG->click();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(messages.asked.front().text.contains("would replace a marked source file")) << messages.asked.front().text.toStdString();
    // The refusal happens before anything is written, so the list is unchanged.
    EXPECT_EQ(list().entries(), before);
}

TEST_F(CorrectionCommandsTest, AverageBrightnessAndDivision)
{
    // The mean of the three marked frames is inserted unmarked as "vnmean.bmp" and shown in the
    // result window.
    action("Averagemarked1")->trigger();
    EXPECT_EQ(list().entries().front(), "[_] vnmean.bmp");
    EXPECT_EQ(ws.last_operation, 8);
    EXPECT_TRUE(action("SaveResult1")->isEnabled());
    EXPECT_EQ(windows->form4->windowTitle(), "VELTRAN: R e s u l t  vnmean.bmp");

    list().setMark(0, false);  // the frames, not the mean
    ws.marked_count = 3;
    list().setMark(1, true);
    action("Autoadjustbrightness1")->trigger();
    // Brightness writes "by" copies that replace the frames' entries in place and stay marked, so
    // the count stays 3.
    EXPECT_EQ(list().entries(), (QStringList{"[_] vnmean.bmp", "[X] byf1.bmp", "[X] byf2.bmp", "[X] byf3.bmp"}));
    EXPECT_EQ(ws.marked_count, 3);

    action("Divideby1stimage1")->trigger();
    // Each frame after the first, which is byf1, is divided by it; each quotient is inserted at
    // the top, so the later byf3 ends up above byf2.
    EXPECT_EQ(list().entries().mid(0, 2), (QStringList{"[_] divbyf3.bmp", "[_] divbyf2.bmp"}));
    // The image window is left showing the last quotient written.
    EXPECT_EQ(windows->form3->picture(), decodePictureFile(folder + "divbyf3.bmp"));
    EXPECT_TRUE(messages.asked.empty());
}
