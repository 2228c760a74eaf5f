// Saving the result or the depth map under a chosen name, and where a printed picture lands.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/result_window.h"
#include "app/windows.h"
#include "support/scripted_dialogs.h"

using namespace veltran;
using veltran::testing::ScriptedFileDialogs;
using veltran::testing::ScriptedMessages;

namespace {
// Each test starts with a 4 × 3 result holding one marked pixel, a blank depth map, the result
// shown, and the result commands enabled.
class SaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows = createWindows(ws, {settings.path() + "/veltran.ini", {}});
        // A list folder that is never written to, so the test can check that saving puts it back.
        ws.current_folder = "/list/folder/";
        ws.bmp_result = Image(4, 3);
        ws.bmp_result.setPixel(1, 1, {10, 20, 30});
        ws.bmp_depthmap = Image(4, 3);
        windows->form4->showPicture(ws.bmp_result);
        // The save actions are triggered through the main window, so they are enabled first.
        windows->form1->setResultCommandsEnabled(true);
    }
    QTemporaryDir settings, out;
    Workspace ws;
    std::unique_ptr<Windows> windows;
};
}  // namespace

TEST_F(SaveTest, SaveResultWritesIntoTheChosenFolderAndRestoresTheListFolder)
{
    // The scripted dialogs hand out the answers in order and record each request.
    ScriptedFileDialogs dialogs;
    dialogs.answers.push_back({out.path() + "/result.png"});
    windows->form1->action("SaveResult1")->trigger();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "Save  R E S U L T as");
    EXPECT_TRUE(QFileInfo::exists(out.path() + "/result.png"));
    EXPECT_EQ(ws.output_format, ".png");  // "asis" chose from the name
    // The file went into the chosen folder, but current_folder is back to the list folder.
    EXPECT_EQ(ws.current_folder, "/list/folder/");
    // The folder of the last save is kept with a trailing slash.
    EXPECT_EQ(QString::fromStdString(ws.last_save_folder), out.path() + "/");
}

TEST_F(SaveTest, AnExistingFileIsOnlyReplacedAfterYes)
{
    const QString target = out.path() + "/map.bmp";
    {
        // A 4-byte file already stands under the target name, so its size shows whether a save
        // replaced it.
        QFile f(target);
        f.open(QIODevice::WriteOnly);
        f.write("keep");
    }
    ScriptedFileDialogs dialogs;
    ScriptedMessages boxes;
    dialogs.answers = {{target}, {target}};
    // The first save gets No and the second gets Yes.
    boxes.answers = {toolkit::Answer::No, toolkit::Answer::Yes};

    windows->form1->action("Save3Dmap1")->trigger();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "Overwrite existing file?");
    EXPECT_EQ(dialogs.requests[0].title, "Save depth map as");
    EXPECT_EQ(QFileInfo(target).size(), 4);

    windows->form1->action("Save3Dmap1")->trigger();
    // After Yes the file holds the saved bitmap, which is longer than the 4 bytes.
    EXPECT_GT(QFileInfo(target).size(), 4);
}

TEST_F(SaveTest, CancelAndEmptyNamesWriteNothing)
{
    ScriptedFileDialogs dialogs;
    // The first answer is a cancel, the second a name that is only a blank.
    dialogs.answers = {{}, {out.path() + "/ "}};
    windows->form1->action("SaveResult1")->trigger();
    windows->form1->action("SaveResult1")->trigger();
    // Both dialogs were shown, yet neither answer wrote a file.
    EXPECT_EQ(dialogs.requests.size(), 2u);
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST(Printing, PictureIsCentredUnscaled)
{
    // (4000 − 100) / 2 = 1950 and (6000 − 100) / 2 = 2950.
    EXPECT_EQ(printPlacement({4000, 6000}, {100, 100}), QPoint(1950, 2950));
    // (100 − 300) / 2 = −100 across. Down, the 1 of overflow gives −0.5, which ends as 0.
    EXPECT_EQ(printPlacement({100, 100}, {300, 101}), QPoint(-100, 0));  // cut on all sides
}
