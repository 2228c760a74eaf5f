// Start-up: windows, captions, the command line, the settings file, menus and options.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/commandline.h"
#include "app/settings.h"
#include "app/windows.h"
#include "editing/ui/image_window.h"
#include "app/result_window.h"
#include "support/scripted_dialogs.h"

using namespace veltran;

namespace {

// An ASSERT inside a helper returns only from the helper, so a failed open ends touch without
// ending the calling test.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Every Started has its own settings folder, which is removed together with it.
struct Started {
    QTemporaryDir dir;
    Workspace ws;
    std::unique_ptr<Windows> windows;
    TForm1* main() { return windows->form1; }

    // A null iniLine writes no settings file. Any other string is written as the last-folder line
    // before the windows are built over that file and the given start-up files.
    void start(QStringList files = {}, const QString& iniLine = {})
    {
        const QString ini = dir.path() + "/veltran.ini";
        if (!iniLine.isNull()) writeLastFolder(ini, iniLine);
        windows = createWindows(ws, {ini, files});
    }
};

}  // namespace

TEST(Startup, WindowsAreCreatedInOrderWithCaptionsAndOnlyThreeShown)
{
    Started s;
    s.start();
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"TForm1", "VELTRAN  (32 bit)      Version: 2022-07-15"},
        {"TForm2", "VELTRAN  Help"},
        {"TForm3", "VELTRAN - Selected  I m a g e"},
        {"TForm4", "VELTRAN  -  R e s u l t"},
        {"TFormparam", "VELTRAN  Image enhancement"},
        {"TForm6", "Resize image"},
        {"TForm8", "VELTRAN    Rename marked files"},
        {"TForm9", "VELTRAN Define colour & brush"},
        {"TForm10", "Slide show"},
        {"TForm11", "VELTRAN  Insert text"},
        {"TForm12", "VELTRAN  Scale bar"},
        {"TForm7", "VELTRAN Progress"},
        {"TForm14", "VELTRAN  Animated GIF generator"},
        {"TForm15", "Paste clipboard"},
        {"TFormMerge", "Merge or stitch two images"},
        {"TForm18", "VELTRAN MPO generator"},
        {"TFormStackFolders", "VELTRAN  Stack multiple subfolders"},
        {"TFormRelief", "VELTRAN  Relief parameters"},
        {"TForm19", "VELTRAN   Clean background"},
        {"TForm16", "Draw into larger frame"},
        {"TForm3d", "VELTRAN 3D display"},
    };
    // Windows are compared in creation order. Only indices 0, 2 and 3 are visible after start; the
    // help window at index 1 is not.
    const auto all = s.windows->inCreationOrder();
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->objectName(), expected[i].first);
        EXPECT_EQ(all[i]->windowTitle(), QString::fromUtf8(expected[i].second));
        const bool shouldShow = i < 4 && i != 1;
        EXPECT_EQ(all[i]->isVisible(), shouldShow) << expected[i].first;
    }
}

TEST(Startup, NoParametersAndNoSettingsFile)
{
    Started s;
    s.start();
    // With neither a settings file nor start-up files, the folder is empty and the list shows the
    // placeholder text in row 4.
    EXPECT_EQ(s.ws.current_folder, "");
    EXPECT_EQ(s.ws.marked_count, 0);
    EXPECT_EQ(s.main()->GBFiles->title(), "0 file(s)  ");
    EXPECT_TRUE(s.main()->imageList().showsPlaceholder());
    EXPECT_TRUE(s.main()->ListBox1->item(4)->text().contains("----------  Please add image(s)  ----------"));
    EXPECT_EQ(s.ws.file_prefix, "vn");
    EXPECT_FALSE(s.ws.started_with_files);
}

TEST(Startup, SettingsFileGivesTheFolder)
{
    Started s;
    // The last-folder line sets both the working folder and the folder for saving.
    s.start({}, "/photos/series/");
    EXPECT_EQ(s.ws.current_folder, "/photos/series/");
    EXPECT_EQ(s.ws.last_save_folder, "/photos/series/");
}

TEST(Startup, ThreeExistingFilesByFullPath)
{
    QTemporaryDir images;
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) touch(images.path() + "/" + n);
    Started s;
    const QString d = images.path() + "/";
    // A missing file and a file of another folder are skipped; the folder comes from the first.
    touch(s.dir.path() + "/other.jpg");
    // Only a.jpg, b.jpg and c.jpg from the first file's folder are loaded, in the order given.
    s.start({d + "a.jpg", d + "missing.jpg", d + "b.jpg", s.dir.path() + "/other.jpg", d + "c.jpg"});
    EXPECT_EQ(s.main()->imageList().entries(), (QStringList{"[X] a.jpg", "[X] b.jpg", "[X] c.jpg"}));
    EXPECT_EQ(s.ws.marked_count, 3);
    EXPECT_EQ(QString::fromStdString(s.ws.current_folder), d);
    EXPECT_TRUE(s.ws.started_with_files);
    // The title shortens a folder longer than 50 characters to its first 20 characters, three
    // dots, and 30 characters starting 31 from the end. For a 60-character folder, that tail is
    // characters 29 to 58, so the final slash is left out.
    const QString folderText = d.size() > 50 ? d.left(20) + "..." + d.mid(d.size() - 31, 30) : d;
    EXPECT_EQ(s.main()->GBFiles->title(), "3/0 [X]/[_] files in: " + folderText);
}

TEST(Startup, RelativeParametersResolveAgainstTheWorkingFolder)
{
    QTemporaryDir images;
    touch(images.path() + "/a.jpg");
    const QString old = QDir::currentPath();
    // The working folder is changed only around takeCommandLine and restored at once, so later
    // tests run in the usual folder.
    QDir::setCurrent(images.path());
    const CommandLineFiles cl = takeCommandLine({"a.jpg", "nothere.jpg"});
    QDir::setCurrent(old);
    // The canonical path is used because the temporary folder may be reached through a symbolic
    // link. The file that does not exist is dropped from the names.
    EXPECT_EQ(cl.folder, QDir(images.path()).canonicalPath() + "/");
    EXPECT_EQ(cl.names, QStringList{"a.jpg"});
}

TEST(Options, ClicksSetCaptionsChecksAndSettings)
{
    Started s;
    s.start();
    TForm1* m = s.main();
    // Menu items are found by object name: click triggers an action and caption reads its text.
    auto click = [m](const char* name) { m->action(name)->trigger(); };
    auto caption = [m](const char* name) { return m->action(name)->text(); };

    // Each option rewrites its caption with the new value and moves the check mark within its
    // group.
    EXPECT_EQ(caption("Saveasis1"), "[Save as]= Original");
    click("png1");
    EXPECT_EQ(caption("Saveasis1"), "[Save as]= png file");
    EXPECT_EQ(s.ws.output_format, ".png");
    EXPECT_TRUE(m->action("png1")->isChecked());
    EXPECT_FALSE(m->action("Original1")->isChecked());

    // A change of stacking speed discards a prepared stack.
    s.ws.stack_prepared = true;
    click("SlowFine");
    // In a menu text, a doubled ampersand displays as a single &.
    EXPECT_EQ(caption("Speed"), "[Stacking speed]= Slow && fine");
    EXPECT_TRUE(s.ws.slow_fine);
    EXPECT_FALSE(s.ws.stack_prepared);

    EXPECT_EQ(caption("Namefileswithtimestamp1"), "[Name files with time stamp]= Off");
    click("Namefileswithtimestamp1");
    // After a click, the caption reads "Name with time stamp" rather than the wording shown at
    // start-up.
    EXPECT_EQ(caption("Namefileswithtimestamp1"), "[Name with time stamp]= On");
    EXPECT_TRUE(s.ws.time_stamp_names);
    click("Namefileswithtimestamp1");
    EXPECT_EQ(caption("Namefileswithtimestamp1"), "[Name with time stamp]= Off");

    // Neither original-name item is checked at start. Switching the option on and then off empties
    // the name part.
    EXPECT_FALSE(m->action("OriginalnameOn1")->isChecked());
    EXPECT_FALSE(m->action("OriginalnameOff1")->isChecked());
    s.ws.original_name_part = "_a";
    click("OriginalnameOn1");
    click("OriginalnameOff1");
    EXPECT_EQ(s.ws.original_name_part, "");
    EXPECT_EQ(caption("Addoriginalname1"), "[Add original name to vn file]= Off");

    click("No1");
    EXPECT_EQ(caption("Autoadjustxypositions1"), "Auto-align positions (resize= Off)");
    EXPECT_FALSE(s.ws.resize_during_alignment);

    EXPECT_EQ(caption("CheckrotationwalignmentOff1"), "[Correct rotation  w/ alignment] = Off");
    click("RotationOn");
    EXPECT_EQ(caption("CheckrotationwalignmentOff1"), "[Correct rotation w/ alignment]= On");

    click("Crop169");
    // The 16:9 item stores only the width part, 16, in crop_ratio.
    EXPECT_EQ(s.ws.crop_ratio, 16);
    EXPECT_EQ(caption("Croppingratio1"), "[Cropping ratio width:height]= 16:9");

    // Choosing the last image as background discards a prepared background.
    s.ws.background_prepared = true;
    click("lastimage");
    EXPECT_EQ(s.ws.background_mode, BackgroundMode::LastImage);
    EXPECT_FALSE(s.ws.background_prepared);
    EXPECT_EQ(caption("Useasstackingbackground1"), "Use as stacking background");

    click("Dubois");
    EXPECT_EQ(caption("Anaglyphmode"), "[Anaglyph mode]= Dubois");

    click("SortOff1");
    EXPECT_FALSE(s.ws.sort_on_load);
    EXPECT_TRUE(m->action("SortOff1")->isChecked());
    EXPECT_FALSE(m->action("SortOn1")->isChecked());

    click("Darkgrey1");
    EXPECT_EQ(caption("Screencolour1"), "[Screen colour]= Dark grey");
    // The screen colour reaches the result window and the image window as well as the menu
    // caption.
    EXPECT_EQ(s.windows->form4->palette().color(QPalette::Window), QColor(49, 49, 49));
    EXPECT_EQ(s.windows->form3->palette().color(QPalette::Window), QColor(49, 49, 49));
}

TEST(Menus, UnbuiltItemsAreDisabledAndResultCommandsWaitForAResult)
{
    Started s;
    s.start();
    TForm1* m = s.main();
    EXPECT_TRUE(m->action("Exit1")->isEnabled());
    EXPECT_EQ(m->action("Exit1")->shortcut(), QKeySequence("Ctrl+Q"));
    // These commands stay disabled until a result exists.
    for (const char* name : {"SaveResult1", "Print1", "Save3Dmap1"}) EXPECT_FALSE(m->action(name)->isEnabled()) << name;
    // Two items show Ctrl+A / Ctrl+C; only the first of each takes the key.
    EXPECT_EQ(m->action("SelectPictures1")->shortcut(), QKeySequence("Ctrl+A"));
    EXPECT_TRUE(m->action("Addimages1")->shortcut().isEmpty());
    EXPECT_TRUE(m->action("Addimages1")->text().endsWith("Ctrl+A"));
}

TEST(Menus, InformationItems)
{
    Started s;
    s.start();
    veltran::testing::ScriptedMessages boxes;
    s.main()->action("Generate3Dviews1")->trigger();
    s.main()->action("Infochangeimageparameters1")->trigger();
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[0].text, "Depth maps and 3D views\n\rare obtained from the result window\n\rafter stacking");
    EXPECT_EQ(boxes.asked[1].text,
              "Images can be enhanced, cropped etc.\n\rfrom the image window ([Enhance image] or\n\r[Edit])");
}

TEST(Closing, ExitStopsTimersAndFreesWorkingImages)
{
    Started s;
    s.start();
    s.ws.bmp_result.resize(10, 10);
    bool asked = false;
    // Exit asks the close query, and returning false cancels the close.
    s.main()->closeQuery = [&] {
        asked = true;
        return false;  // Cancel
    };
    s.main()->action("Exit1")->trigger();
    EXPECT_TRUE(asked);
    // A cancelled close keeps the window and the result image, with both timers inactive. An
    // accepted close hides the window and empties bmp_result.
    EXPECT_TRUE(s.main()->isVisible());
    EXPECT_FALSE(s.main()->Timer1->isActive());
    EXPECT_FALSE(s.main()->Timer2->isActive());
    EXPECT_FALSE(s.ws.bmp_result.empty());

    s.main()->closeQuery = [] { return true; };
    s.main()->action("Exit1")->trigger();
    EXPECT_FALSE(s.main()->isVisible());
    EXPECT_TRUE(s.ws.bmp_result.empty());
}

TEST(Options, TheAlignmentMethodIsRememberedInTheSettingsFile)
{
    QTemporaryDir dir;
    const QString ini = dir.path() + "/veltran.ini";
    {
        Started s;
        s.start();
        TForm1* m = s.main();
        EXPECT_EQ(m->action("Alignment1")->text(), "[Alignment]= Classic");
        EXPECT_TRUE(m->action("AlignClassic1")->isChecked());
        s.ws.stack_prepared = true;
        // The alignment method discards a prepared stack and is written to the settings file,
        // where the next start reads it back.
        m->action("AlignPrecise1")->trigger();
        EXPECT_EQ(m->action("Alignment1")->text(), "[Alignment]= Precise");
        EXPECT_EQ(s.ws.align_method, AlignMethod::Precise);
        EXPECT_FALSE(s.ws.stack_prepared);
        QFile::copy(s.dir.path() + "/veltran.ini", ini);
    }
    // The fresh workspace and windows read only the copied file.
    Workspace ws;
    auto windows = createWindows(ws, {ini, {}});
    EXPECT_EQ(ws.align_method, AlignMethod::Precise);
    EXPECT_EQ(windows->form1->action("Alignment1")->text(), "[Alignment]= Precise");
    EXPECT_TRUE(windows->form1->action("AlignPrecise1")->isChecked());
}

TEST(Options, TheCameraDataSettingIsKeptInTheSettingsFile)
{
    Started s;
    s.start({}, "/photos/");
    TForm1* m = s.main();
    EXPECT_EQ(m->action("Cameradata1")->text(), "[Camera data in results]= Kept");
    EXPECT_FALSE(s.ws.strip_metadata);
    m->action("Cameradata1")->trigger();
    EXPECT_EQ(m->action("Cameradata1")->text(), "[Camera data in results]= Stripped");
    EXPECT_TRUE(s.ws.strip_metadata);

    // The next start begins stripped, and the folder line is still there.
    Started next;
    // s still exists, so next reads the very file that the first start wrote.
    const QString ini = s.dir.path() + "/veltran.ini";
    next.windows = createWindows(next.ws, {ini, {}});
    EXPECT_TRUE(next.ws.strip_metadata);
    EXPECT_EQ(next.main()->action("Cameradata1")->text(), "[Camera data in results]= Stripped");
    // Writing the camera-data setting keeps the last-folder line.
    EXPECT_EQ(readLastFolder(ini), "/photos/");
    // A second trigger writes Kept back into the file.
    next.main()->action("Cameradata1")->trigger();
    EXPECT_FALSE(readStripMetadata(ini));
}
