// The subfolder batch dialog and its Go in the desktop program, and the rename dialog: the
// lists, marks and counts, the results in the upper folder named by subfolder number, the one
// message for subfolders passed over, and renaming that never replaces a file.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/rename_dialog.h"
#include "app/stack_folders_dialog.h"
#include "app/stacking_panel.h"
#include "app/windows.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"
#include "engine/subfolder_batch.h"
#include "engine/workspace.h"
#include "support/scripted_dialogs.h"

namespace fs = std::filesystem;
using namespace veltran;
using namespace veltran::testing;

namespace {

// Each test gets its own settings folder and upper folder, a Workspace, the windows built over
// them, and scripted message boxes and file dialogs. The tests read their asked and requests
// lists, and the answers queue supplies the next chosen folder. Members are destroyed in reverse
// order, so windows goes before ws and the temporary folders.
class StackFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings file lies inside the temporary settings folder, and the list of start-up
        // files is empty.
        windows = createWindows(ws, {settings.path() + "/veltran.ini", {}});
        // up always ends in a slash because every path below is built by plain concatenation, as
        // in up + "A/".
        up = upper.path().toStdString() + "/";
        // This is set after the windows are built, so it overrides any folder chosen at start-up.
        // The .jpg output format is why every result name checked here ends in .jpg.
        ws.current_folder = up;
        ws.output_format = ".jpg";
    }

    // `frames` sample frames of the given size into the subfolder.
    void series(const std::string& folder, int frames, int width = 32, int height = 24)
    {
        fs::create_directories(up + folder);
        SampleSeriesSettings set;
        set.width = width;
        set.height = height;
        // The scene is rendered for at least two frames even when fewer are written: series("d",
        // 1) renders two and writes only frame 0, named sample_01.jpg.
        set.frames = std::max(frames, 2);
        const SampleScene scene = rendersamplescene(set);
        for (int i = 0; i < frames; ++i)
            writeFileAtomically(up + folder + "/" + sampleframename(i), encodeJpeg(sampleframe(scene, i)));
    }
    // Only regular files directly in the upper folder count, so subfolders never appear, and
    // sorting removes any dependence on directory iteration order.
    std::vector<std::string> written() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(up))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TFormStackFolders* dialog() { return static_cast<TFormStackFolders*>(windows->formStackFolders); }
    // Each row reads as the mark, a space, a backslash and the folder name, for example "[X] \A".
    QStringList shown()
    {
        QStringList out;
        for (int i = 0; i < dialog()->ListBox1->count(); ++i) out << dialog()->ListBox1->item(i)->text();
        return out;
    }
    ImageList& list() { return windows->form1->imageList(); }

    QTemporaryDir settings, upper;
    Workspace ws;
    std::unique_ptr<Windows> windows;
    std::string up;
    ScriptedMessages messages;
    ScriptedFileDialogs files;
};

}  // namespace

TEST_F(StackFoldersTest, TheDialogListsTheSubfoldersInCharacterCodeOrderAllMarked)
{
    // The hidden folder and file.jpg are left out of the list. A comes before b because names are
    // ordered by character code, and capitals precede lower case.
    for (const char* d : {"b", "A", "c", ".hidden"}) fs::create_directories(up + d);
    std::ofstream(up + "file.jpg") << "a file, not a folder";
    windows->form1->action("Stackmultiplesubfolders1")->trigger();
    TFormStackFolders* d = dialog();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->pos(), QPoint(20, 20));
    EXPECT_EQ(shown(), (QStringList{"[X] \\A", "[X] \\b", "[X] \\c"}));
    EXPECT_EQ(ws.marked_folder_count, 3);
    EXPECT_EQ(d->Label1->text(), "Current folder: " + QString::fromStdString(shortfoldertext(up)));
    EXPECT_EQ(d->StackSubFoldersGo->text(), "Go");
    EXPECT_EQ(d->BnSelectDir->text(), "Select upper-level folder");

    // With every row marked, BnSelectAll clears all the marks and marked_folder_count drops to 0.
    // A double-click then flips a single row.
    d->BnSelectAll->click();
    EXPECT_EQ(shown(), (QStringList{"[_] \\A", "[_] \\b", "[_] \\c"}));
    EXPECT_EQ(ws.marked_folder_count, 0);
    d->ListBox1DblClick(1);
    EXPECT_EQ(shown()[1], "[X] \\b");
    EXPECT_EQ(ws.marked_folder_count, 1);

    // Another upper folder: its subfolders, all marked; the image list keeps its own folder.
    QTemporaryDir other;
    fs::create_directories(other.path().toStdString() + "/x");
    files.answers.push_back({other.path()});
    d->BnSelectDir->click();
    EXPECT_EQ(files.requests.back().kind, toolkit::FileDialogRequest::Kind::Folder);
    EXPECT_EQ(shown(), (QStringList{"[X] \\x"}));
    EXPECT_EQ(ws.marked_folder_count, 1);
    // Picking another upper folder changes only the dialog's list; the workspace folder used by
    // the image list is still up.
    EXPECT_EQ(ws.current_folder, up);
    d->BnBack->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(StackFoldersTest, GoStacksTheMarkedSubfoldersIntoTheUpperFolder)
{
    for (const char* d : {"A", "b", "c"}) series(d, 3);
    std::ofstream(up + "c/vnx.jpg") << "an earlier result, not a picture";
    std::ofstream(up + "c/notes.txt") << "focus steps of 0.1 mm";
    series("d", 1);  // a single picture: passed over without a word
    windows->form1->action("Stackmultiplesubfolders1")->trigger();
    dialog()->ListBox1DblClick(0);  // A unmarked
    dialog()->StackSubFoldersGo->click();

    // A result name is the subfolder's row number in two digits, then vn, an underscore, the
    // original name sample_01, stkd, _sup1 and the format. For example, c in row 3 gives
    // 03vn_sample_01stkd_sup1.jpg. A is unmarked and d holds one picture, so 01 and 04 are absent.
    EXPECT_EQ(written(), (std::vector<std::string>{"02vn_sample_01stkd_sup1.jpg", "03vn_sample_01stkd_sup1.jpg"}));
    EXPECT_TRUE(messages.asked.empty());  // c's vn file and text file were never stacked
    EXPECT_FALSE(dialog()->isVisible());
    // After Go the batch flag is cleared and no subfolder is left marked.
    EXPECT_FALSE(ws.batch_running);
    EXPECT_EQ(ws.marked_folder_count, 0);
    // The open dialog comes up in the upper folder, the list empty until files are chosen.
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].kind, toolkit::FileDialogRequest::Kind::OpenFiles);
    EXPECT_EQ(files.requests[0].folder.toStdString(), up);
    EXPECT_EQ(list().count(), 0);

    // A normal run afterwards: no folder number, no original name.
    ws.current_folder = up + "A/";
    for (const char* n : {"sample_01.jpg", "sample_02.jpg"}) list().appendMarked(n);
    windows->form1->stackingPanel->BnGoStackClick();
    EXPECT_EQ(ws.last_saved_name, "vnstkd_sup1.jpg");
    EXPECT_TRUE(fs::exists(up + "A/vnstkd_sup1.jpg"));
}

TEST_F(StackFoldersTest, SubfoldersThatCannotBeStackedAreNamedInOneMessage)
{
    series("a", 2);
    series("b", 2);
    series("b2", 1, 40, 30);
    // b2 is now empty but still listed. b now holds three frames, and the last of them is 40 × 30
    // against the 32 × 24 of the first.
    fs::rename(up + "b2/sample_01.jpg", up + "b/sample_03.jpg");
    series("c", 2);
    fs::create_directories(up + "d");
    std::ofstream(up + "d/one.jpg") << "broken";
    std::ofstream(up + "d/two.jpg") << "broken";
    windows->form1->action("Stackmultiplesubfolders1")->trigger();
    // The rows are, in order, a, b, b2, c and d.
    ASSERT_EQ(shown().size(), 5);
    dialog()->ListBox1DblClick(2);  // b2 unmarked
    dialog()->StackSubFoldersGo->click();

    // Only rows 1 and 4, a and c, give results. b and d fail and b2 was unmarked, yet the batch
    // carries on past each failure.
    EXPECT_EQ(written(), (std::vector<std::string>{"01vn_sample_01stkd_sup1.jpg", "04vn_sample_01stkd_sup1.jpg"}));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text.toStdString(),
              "2 subfolders could not be stacked and were passed over:\n"
              "b: sample_03.jpg is 40 × 30 but the first frame is 32 × 24.\n"
              "d: None of the marked files could be read, so there is nothing to stack.");
    EXPECT_EQ(files.requests.size(), 1u);
}

TEST_F(StackFoldersTest, RenameReplacesTheTextOnDiskAndInTheListAndSetsThePrefix)
{
    // Each file holds its own name. set1_map.jpg is there to occupy the name that vnmap.jpg would
    // get.
    for (const char* n : {"vnstkd.jpg", "vnmap.jpg", "set1_map.jpg"}) std::ofstream(up + n) << n;
    list().clear();
    list().appendMarked("vnstkd.jpg");
    list().insertAt(1, "[_] vnmap.jpg");
    list().appendMarked("vnmap2.jpg");  // its file is gone
    windows->form1->action("Renamemarkedfiles1")->trigger();
    auto* form8 = static_cast<TForm8*>(windows->form8);
    EXPECT_TRUE(form8->isVisible());
    EXPECT_EQ(form8->Edold->text(), "vn");
    EXPECT_EQ(form8->CBnewpname->text(), "Do with all new vn files ");

    form8->EdNew->setText("set1_");
    form8->BnGo->click();
    // Only the marked vnstkd.jpg is renamed. The unmarked vnmap.jpg keeps its text. The marked
    // vnmap2.jpg, whose file is missing, stays as it was and still counts as marked.
    EXPECT_EQ(list().entries(), (QStringList{"[X] set1_stkd.jpg", "[_] vnmap.jpg", "[X] vnmap2.jpg"}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(up) + "set1_stkd.jpg"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(up) + "vnstkd.jpg"));
    EXPECT_EQ(ws.marked_count, 2);
    EXPECT_FALSE(form8->isVisible());
    EXPECT_EQ(ws.file_prefix, "vn");  // the box is not ticked

    // A new name taken by an existing file: nothing is renamed, the dialog stays.
    form8->show();
    list().setMark(1, true);
    form8->EdNew->setText("set1_");
    form8->BnGo->click();
    ASSERT_EQ(messages.asked.size(), 1u);
    // Nothing is renamed, the mark stays, and the dialog remains open for another text.
    EXPECT_EQ(messages.asked[0].text, "Nothing was renamed: vnmap.jpg → set1_map.jpg (a file of that name exists).");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(up) + "vnmap.jpg"));
    EXPECT_EQ(list().entry(1), "[X] vnmap.jpg");
    EXPECT_TRUE(form8->isVisible());

    // The prefix of generated files follows the box and the new text.
    form8->EdNew->setText("st");
    // Ticking the box makes the new text the prefix of generated files, so a stack result name
    // starts with ststkd.
    form8->CBnewpname->click();
    EXPECT_EQ(ws.file_prefix, "st");
    EXPECT_EQ(stackresultname(ws).substr(0, 6), "ststkd");
    // With the box ticked, a blank text or a path such as ../x leaves the prefix at vn. Unticking
    // the box at the end also returns it to vn.
    form8->EdNew->setText(" ");
    EXPECT_EQ(ws.file_prefix, "vn");
    form8->EdNew->setText("../x");
    EXPECT_EQ(ws.file_prefix, "vn");
    form8->EdNew->setText("st");
    form8->CBnewpname->click();
    EXPECT_EQ(ws.file_prefix, "vn");
}
