// The image list: adding, the duplicate and same-folder rules, marks, order, deletion, keys,
// the caption and the keep-or-delete question at closing.
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/result_window.h"
#include "editing/ui/image_window.h"
#include "app/windows.h"
#include "support/scripted_dialogs.h"

using namespace veltran;
using veltran::testing::ScriptedFileDialogs;
using veltran::testing::ScriptedMessages;

namespace {

// Every test file holds a real 1 × 1 picture (a bitmap; pictures are decoded by content), so
// showing an entry works whatever its name.
QString writeTinyPicture(const QString& path)
{
    static const unsigned char bmp[] = {
        'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
        40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // info header
        10, 20, 30, 0};                                               // one pixel + padding
    // The array is written with its full size through QFile, so every name made in the tests holds
    // the same picture, whatever its extension; the path is returned so that callers can write a
    // file and collect its name in one expression.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    return path;
}

// Each test builds fresh temporary folders for the settings and the photos, a new workspace and
// new windows, so no list, mark count or remembered folder carries over from one test to the next.
class ImageListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests read ws after triggering actions and expect to see the changes there, so the
        // windows act on this workspace; the ini file inside the settings folder is where the last
        // folder is looked up later.
        windows = createWindows(ws, {settings.path() + "/veltran.ini", {}});
        // The trailing slash matters: expected captions and ws.current_folder are compared as
        // folder plus name, and the folder test expects current_folder to equal this string
        // exactly.
        folder = photos.path() + "/";
    }
    TForm1& main() { return *windows->form1; }
    ImageList& list() { return main().imageList(); }
    QString make(const QString& name) { return writeTinyPicture(folder + name); }

    // The names go through addImages, the same path a file dialog answer takes, so the duplicate,
    // same-folder and sorting rules all apply.
    void add(const QStringList& names)
    {
        QStringList paths;
        for (const QString& n : names) paths << make(n);
        main().addImages(paths);
    }
    // Entries are set straight from strings, marks included in their "[X]"/"[_]" prefix;
    // current_folder is set too, so the deleting actions look for files in the photo folder.
    void setEntries(const QStringList& entries)
    {
        list().clear();
        ws.current_folder = folder.toStdString();
        for (const QString& e : entries) list().addIfNew(e);
    }
    // The action is looked up by its object name and fired, so the test runs the same slot as the
    // menu item.
    void trigger(const char* name) { main().action(name)->trigger(); }

    // Members are destroyed in reverse order, so the windows go first and never outlive the
    // workspace or the temporary folders.
    QTemporaryDir settings, photos;
    QString folder;
    Workspace ws;
    std::unique_ptr<Windows> windows;
};

}  // namespace

TEST_F(ImageListTest, AddingTwoFilesRemembersTheFolder)
{
    // The queued answer is the two-file selection, given in reverse order so that the sorted
    // result can be checked.
    ScriptedFileDialogs dialogs;
    dialogs.answers.push_back({make("b.jpg"), make("a.jpg")});
    trigger("SelectPictures1");
    EXPECT_EQ(list().entries(), (QStringList{"[X] a.jpg", "[X] b.jpg"}));  // sorted
    EXPECT_EQ(ws.marked_count, 2);
    EXPECT_EQ(QString::fromStdString(ws.current_folder), folder);
    EXPECT_EQ(readLastFolder(settings.path() + "/veltran.ini"), folder);
    // The output format follows the extension of the added files.
    EXPECT_EQ(ws.output_format, ".jpg");
    EXPECT_EQ(list().selectedIndex(), 0);
    // The click behaviour showed the first entry in the image window.
    EXPECT_EQ(windows->form3->windowTitle(), "VELTRAN: I m a g e  a.jpg");
    EXPECT_EQ(ws.loaded_file_name, "a.jpg");
    // Selecting index 1 and clicking shows b: slide_index is zero-based (1), while
    // shown_marked_number counts marked entries from one (b is the 2nd).
    list().select(1);
    main().ListBox1Click();
    EXPECT_EQ(windows->form3->windowTitle(), "VELTRAN: I m a g e  b.jpg");
    EXPECT_EQ(ws.slide_index, 1);
    EXPECT_EQ(ws.shown_marked_number, 2);

    // Duplicates: the same name again, and a name that an entry begins with.
    add({"b.jpg", "a.jp"});
    EXPECT_EQ(list().entries(), (QStringList{"[X] a.jpg", "[X] b.jpg"}));
    // Neither rejected name changed the mark count.
    EXPECT_EQ(ws.marked_count, 2);
    // The caption starts with the marked and unmarked counts; a folder longer than 50 characters
    // is cut the way the caption test shows, so the expected text repeats that cut for whatever
    // path the temporary folder has.
    EXPECT_EQ(main().GBFiles->title(), "2/0 [X]/[_] files in: " + (folder.size() > 50 ? folder.left(20) + "..." + folder.mid(folder.size() - 31, 30) : folder));
}

TEST_F(ImageListTest, CopyToImageWindowThenAListClickShowsTheEntryAgain)
{
    add({"a.jpg"});
    // bmp_load gets a 5 × 4 picture, a size different from both the 7 × 3 copy and the 1 × 1 file,
    // so the final width of 1 shows that the click read the file again.
    ws.bmp_load = Image(5, 4);  // what an operation left in bmp_load
    windows->form4->showPicture(Image(7, 3));
    // Copy1 in the result window puts its 7 × 3 picture into the image window, which the width
    // check confirms.
    windows->form4->Copy1->trigger();
    EXPECT_EQ(windows->form3->picture().width(), 7);
    list().select(0);
    main().ListBox1Click();
    EXPECT_EQ(windows->form3->picture().width(), 1);
    EXPECT_EQ(windows->form3->windowTitle(), "VELTRAN: I m a g e  a.jpg");
}

TEST_F(ImageListTest, AnotherFolderAsksBeforeClearing)
{
    add({"a.jpg"});
    QTemporaryDir other;
    writeTinyPicture(other.path() + "/z.jpg");
    ScriptedMessages boxes;
    // Cancel must leave the list alone; the second call answers Yes, the list is replaced by the
    // new file and the folder switches.
    boxes.answers = {toolkit::Answer::Cancel};
    main().addImages({other.path() + "/z.jpg"});
    // Exactly one question is expected per attempt.
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "Images must be located in the same folder.\rDo you want to clear the current list?");
    EXPECT_EQ(list().entries(), QStringList{"[X] a.jpg"});

    boxes.answers = {toolkit::Answer::Yes};
    main().addImages({other.path() + "/z.jpg"});
    EXPECT_EQ(list().entries(), QStringList{"[X] z.jpg"});
    EXPECT_EQ(ws.marked_count, 1);
    EXPECT_EQ(QString::fromStdString(ws.current_folder), other.path() + "/");
}

// Unmarked entries sort before marked ones; after that the names compare character by character,
// ignoring case, so "IMG10" comes before "img2" because '1' < '2' at the fourth character.
TEST_F(ImageListTest, SortingIsCaseInsensitiveCharacterByCharacterWithUnmarkedFirst)
{
    QStringList e = {"[X] img2.jpg", "[X] IMG10.jpg", "[_] b.jpg", "[X] a.jpg"};
    listrules::sortEntries(e);
    EXPECT_EQ(e, (QStringList{"[_] b.jpg", "[X] a.jpg", "[X] IMG10.jpg", "[X] img2.jpg"}));
}

TEST_F(ImageListTest, MarkOperationsKeepTheCountInStep)
{
    setEntries({"[X] a", "[_] b"});
    // Toggling turns [X] a into [_] a and [_] b into [X] b, so the count stays at 1.
    trigger("Togglemarks1");
    EXPECT_EQ(list().entries(), (QStringList{"[_] a", "[X] b"}));
    EXPECT_EQ(ws.marked_count, 1);
    trigger("Markall1");
    EXPECT_EQ(ws.marked_count, 2);
    // Unmarking by double-click is expected to reset both prepared flags.
    ws.stack_prepared = ws.background_prepared = true;
    list().select(0);
    main().ListBox1DblClick();
    EXPECT_EQ(list().entry(0), "[_] a");
    EXPECT_EQ(ws.marked_count, 1);
    EXPECT_FALSE(ws.stack_prepared || ws.background_prepared);
    // Only b is marked, so only b leaves the list and the count drops to 0.
    trigger("RemoveMARKEDfilesfromlist1");
    EXPECT_EQ(list().entries(), QStringList{"[_] a"});
    EXPECT_EQ(ws.marked_count, 0);
}

TEST_F(ImageListTest, ReverseSwapsAroundTheMiddle)
{
    // With five entries the middle one (3) stays where it is.
    setEntries({"[X] 1", "[X] 2", "[X] 3", "[X] 4", "[X] 5"});
    trigger("Reverselist1");
    EXPECT_EQ(list().entries(), (QStringList{"[X] 5", "[X] 4", "[X] 3", "[X] 2", "[X] 1"}));
}

// No list action or key may treat the placeholder as an entry or count it as marked.
TEST_F(ImageListTest, PlaceholderAndEmptySelectionAreNeverEntries)
{
    list().showPlaceholder();
    for (const char* item : {"Markall1", "Togglemarks1", "Reverselist1", "RemoveMARKEDfilesfromlist1",
                             "Deleteallresfiles1", "Deleteallresfiles2", "Deletemarkedoriginals1"})
        trigger(item);
    EXPECT_TRUE(list().showsPlaceholder());
    EXPECT_EQ(ws.marked_count, 0);
    main().ListBox1DblClick();
    main().ListBox1KeyUp(Qt::Key_Insert);
    EXPECT_EQ(ws.marked_count, 0);
    EXPECT_TRUE(list().showsPlaceholder());
}

TEST_F(ImageListTest, CaptionShortensLongFolders)
{
    const QString f62 = "/" + QString(60, 'a') + "/";
    ASSERT_EQ(f62.size(), 62);
    EXPECT_EQ(listrules::caption(3, 3, f62), "3/0 [X]/[_] files in: " + f62.left(20) + "..." + f62.mid(31, 30));
    EXPECT_EQ(listrules::caption(1, 4, "/p/"), "1/3 [X]/[_] files in: /p/");
}

TEST_F(ImageListTest, DeletingTouchesOnlyTheNamedFiles)
{
    for (const char* n : {"vn1.jpg", "vn2.jpg", "a.jpg", "vnkeep.jpg"}) make(n);
    setEntries({"[X] vn1.jpg", "[_] vn2.jpg", "[X] a.jpg", "[_] vnkeep.jpg"});
    // Deleteallresfiles1 removes only marked entries whose names begin with "vn", deleting the
    // file as well: vn1 goes; unmarked vn2 and marked non-vn a.jpg stay, leaving one mark.
    trigger("Deleteallresfiles1");  // marked vn-files only
    EXPECT_FALSE(QFile::exists(folder + "vn1.jpg"));
    EXPECT_TRUE(QFile::exists(folder + "vn2.jpg"));
    EXPECT_EQ(list().entries(), (QStringList{"[_] vn2.jpg", "[X] a.jpg", "[_] vnkeep.jpg"}));
    EXPECT_EQ(ws.marked_count, 1);

    // Deleteallresfiles2 removes every vn-file whatever its mark, so vnkeep goes too.
    trigger("Deleteallresfiles2");  // every vn-file
    EXPECT_EQ(list().entries(), QStringList{"[X] a.jpg"});
    EXPECT_FALSE(QFile::exists(folder + "vnkeep.jpg"));
    EXPECT_TRUE(QFile::exists(folder + "a.jpg"));

    ScriptedMessages boxes;
    boxes.answers = {toolkit::Answer::Cancel};
    trigger("Deletemarkedoriginals1");
    ASSERT_EQ(boxes.asked.size(), 1u);
    // The question counts the marked entries. Cancel keeps a.jpg; Ok deletes it and empties the
    // list.
    EXPECT_EQ(boxes.asked[0].text, "1 image(s) marked.\nThis might delete ORIGINAL images!");
    EXPECT_TRUE(QFile::exists(folder + "a.jpg"));
    boxes.answers = {toolkit::Answer::Ok};
    trigger("Deletemarkedoriginals1");
    EXPECT_FALSE(QFile::exists(folder + "a.jpg"));
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(ws.marked_count, 0);
}

TEST_F(ImageListTest, KeysStepMarkAndJump)
{
    setEntries({"[X] a", "[_] b", "[X] c"});
    list().select(2);
    // From the last entry (index 2), Space wraps to index 0.
    main().ListBox1KeyUp(Qt::Key_Space);
    EXPECT_EQ(list().selectedIndex(), 0);  // wraps to the first
    main().ListBox1KeyUp(Qt::Key_Tab);
    EXPECT_EQ(list().selectedIndex(), 2);
    main().ListBox1KeyUp(Qt::Key_Backspace);
    EXPECT_EQ(list().selectedIndex(), 0);
    main().ListBox1KeyUp(Qt::Key_Return);
    main().ListBox1KeyUp(Qt::Key_Insert);
    EXPECT_EQ(list().entry(1), "[X] b");
    // Insert is expected to have marked b, entry 1, raising the count from 2 to 3.
    EXPECT_EQ(ws.marked_count, 3);
    main().ListBox1KeyUp(Qt::Key_Insert);  // already marked: no double count
    EXPECT_EQ(ws.marked_count, 3);
    // Delete takes one mark away, 3 → 2.
    main().ListBox1KeyUp(Qt::Key_Delete);
    EXPECT_EQ(ws.marked_count, 2);
    EXPECT_EQ(ws.shown_marked_number, 1);
}

TEST_F(ImageListTest, ClosingAsksAboutGeneratedFiles)
{
    for (const char* n : {"vn1.jpg", "vn2.jpg", "xy3.jpg", "a.jpg"}) make(n);
    // The three vn- and xy-files are counted whatever their marks; a.jpg is not generated.
    setEntries({"[_] vn1.jpg", "[X] vn2.jpg", "[_] xy3.jpg", "[X] a.jpg"});
    ws.synopsis_on = true;
    ScriptedMessages boxes;

    boxes.answers = {toolkit::Answer::Cancel};
    // Cancel on exit keeps the main window open but still clears synopsis_on.
    trigger("Exit1");
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "There are 3 vn- or xy-files generated\n\nby VELTRAN. Keep them saved?");
    EXPECT_TRUE(main().isVisible());  // keeps running
    EXPECT_FALSE(ws.synopsis_on);

    // Answering No to "Keep them saved?" deletes the generated files and their entries;
    // pfilesloeschen then returns true, and only the a.jpg entry stays, still marked.
    boxes.answers = {toolkit::Answer::No};
    EXPECT_TRUE(main().pfilesloeschen());
    EXPECT_EQ(list().entries(), QStringList{"[X] a.jpg"});
    EXPECT_EQ(ws.marked_count, 1);
    for (const char* n : {"vn1.jpg", "vn2.jpg", "xy3.jpg"}) EXPECT_FALSE(QFile::exists(folder + n)) << n;
    EXPECT_TRUE(QFile::exists(folder + "a.jpg"));
}

TEST_F(ImageListTest, AddingAnMpoListsBothHalves)
{
    QStringList split;
    // splitMpo is replaced by a lambda that records its argument and writes the two halves into
    // the folder, so the test needs no real MPO file.
    main().splitMpo = [&](const QString& p) {
        split << p;
        make("s_mpo1.jpg");
        make("s_mpo2.jpg");
    };
    add({"s.mpo"});
    EXPECT_EQ(split, QStringList{folder + "s.mpo"});
    // The list shows the two halves, not the .mpo, and the output format comes from the halves.
    EXPECT_EQ(list().entries(), (QStringList{"[X] s_mpo1.jpg", "[X] s_mpo2.jpg"}));
    EXPECT_EQ(ws.output_format, ".jpg");
}
