// Renaming marked files on disk and the list entries that follow, and the requests refused
// before any file is renamed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "app/io/folder_listing.h"
#include "app/io/rename_files.h"
#include "engine/errors.h"
#include "io_test_support.h"

using namespace veltran;
using veltran::testing::TempFolder;
using veltran::testing::readBytes;
using veltran::testing::writeBytes;

namespace {

// Each file holds its own name as content, so a renamed file can later be shown to keep the bytes
// it had before the rename.
void touch(const TempFolder& dir, const std::string& name) { writeBytes(dir.file(name), Bytes(name.begin(), name.end())); }

}  // namespace

TEST(RenameMarked, FirstOccurrenceIsReplacedOnDiskAndInTheList)
{
    // `renamed` pairs a list index with the entry's new text; `after` is the sorted folder listing
    // the case must leave behind.
    struct Case {
        std::vector<std::string> files, list;
        const char *oldText, *newText;
        std::vector<RenamedEntry> renamed;
        std::vector<std::string> after;  // the folder afterwards
    } cases[] = {
        {{"vnstkd.jpg", "vnmap.jpg"}, {"[X] vnstkd.jpg", "[_] vnmap.jpg"}, "vn", "set1_",
         {{0, "[X] set1_stkd.jpg"}}, {"set1_stkd.jpg", "vnmap.jpg"}},
        {{"banana.jpg"}, {"[X] banana.jpg"}, "a", "b", {{0, "[X] bbnana.jpg"}}, {"bbnana.jpg"}},
        // The text occurs only in the mark: the new text goes in front of the name.
        {{"a.jpg", "b.jpg"}, {"[X] a.jpg", "[_] b.jpg", "[X] b.jpg"}, "X", "n_",
         {{0, "[X] n_a.jpg"}, {2, "[X] n_b.jpg"}}, {"n_a.jpg", "n_b.jpg"}},
        // A marked entry whose file is gone is left alone; a name that stays the same too.
        {{"vna.jpg"}, {"[X] vngone.jpg", "[X] vna.jpg"}, "vn", "vn", {}, {"vna.jpg"}},
    };
    // A fresh folder per case keeps files from one case from colliding with the next case's names.
    for (const auto& c : cases) {
        TempFolder dir;
        for (const auto& f : c.files) touch(dir, f);
        const RenameOutcome out = renamemarked(dir.path(), c.list, c.oldText, c.newText);
        EXPECT_EQ(out.renamed, c.renamed) << c.oldText;
        EXPECT_TRUE(out.failed.empty());
        EXPECT_EQ(dir.names(), c.after) << c.oldText;
    }
    // The rename moves the file rather than rewriting it: "set1_stkd.jpg" still holds the bytes
    // "vnstkd.jpg".
    TempFolder dir;
    touch(dir, "vnstkd.jpg");
    renamemarked(dir.path(), {"[X] vnstkd.jpg"}, "vn", "set1_");
    EXPECT_EQ(readBytes(dir.file("set1_stkd.jpg")), Bytes({'v', 'n', 's', 't', 'k', 'd', '.', 'j', 'p', 'g'}));
}

TEST(RenameMarked, CollisionsAndUnsafeTextsRenameNothing)
{
    // A null message stands for the refusal about the new text itself. In the third case, "a" → ""
    // turns both ab.jpg and ba.jpg into b.jpg, which counts as a collision within the request.
    struct Case {
        std::vector<std::string> files, list;
        const char *oldText, *newText, *message;
    } cases[] = {
        {{"vna.jpg", "vnb.jpg", "b.jpg"}, {"[X] vna.jpg", "[X] vnb.jpg"}, "vn", "",
         "Nothing was renamed: vnb.jpg → b.jpg (a file of that name exists)."},
        {{"1a.jpg", "2a.jpg"}, {"[X] 1a.jpg", "[X] 2a.jpg"}, "2", "1",
         "Nothing was renamed: 2a.jpg → 1a.jpg (a file of that name exists)."},
        {{"ab.jpg", "ba.jpg"}, {"[X] ab.jpg", "[X] ba.jpg"}, "a", "",
         "Nothing was renamed: ab.jpg and ba.jpg would both become b.jpg."},
        {{"a.jpg"}, {"[X] a.jpg"}, "a.jpg", "", "Nothing was renamed: a.jpg would get no valid name."},
        {{"a.jpg"}, {"[X] a.jpg"}, "a.jpg", "..", nullptr},
        {{"a.jpg"}, {"[X] a.jpg"}, "a", "../b", nullptr},
        {{"a.jpg"}, {"[X] a.jpg"}, "a", "sub\\b", nullptr},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        for (const auto& f : c.files) touch(dir, f);
        const std::vector<std::string> before = dir.names();
        try {
            renamemarked(dir.path(), c.list, c.oldText, c.newText);
            ADD_FAILURE() << c.oldText << " → " << c.newText << " was not refused";
        } catch (const UserError& e) {
            // The refusal sentence quotes the new text, e.g. "../b", and ends with "Nothing was
            // renamed."
            if (c.message)
                EXPECT_EQ(std::string(e.what()), c.message);
            else
                EXPECT_EQ(std::string(e.what()), "\"" + std::string(c.newText) +
                                                     "\" cannot be part of a file name: it must not hold a folder "
                                                     "delimiter or \"..\". Nothing was renamed.");
        }
        // Every refusal comes before any file is touched, so the folder must list exactly what it
        // did before the call.
        EXPECT_EQ(dir.names(), before) << c.oldText << " → " << c.newText;
    }
    // Single dots are allowed in a name part; only the pair ".." is rejected.
    EXPECT_TRUE(safenamepart("set1_"));
    EXPECT_TRUE(safenamepart("a.b"));
    EXPECT_FALSE(safenamepart("a..b"));
}

TEST(RenameMarked, ARenameTheSystemRefusesKeepsItsEntry)
{
    TempFolder dir;
    touch(dir, "vna.jpg");
    touch(dir, "vnb.jpg");
    // The second new name is longer than the file system allows.
    const RenameOutcome out = renamemarked(dir.path(), {"[X] a.jpg", "[X] vna.jpg", "[X] vnb.jpg"}, "vn", "");
    // Entry 0 names no file on disk, so it is skipped. Indices 1 and 2 keep their positions in the
    // list, and vna/vnb become a/b.
    EXPECT_EQ(out.renamed, (std::vector<RenamedEntry>{{1, "[X] a.jpg"}, {2, "[X] b.jpg"}}));
    // 300 characters plus "c.jpg" is beyond the 255-byte name limit of common file systems, so the
    // system itself refuses the rename.
    const std::string longText(300, 'n');
    touch(dir, "vnc.jpg");
    const RenameOutcome tooLong = renamemarked(dir.path(), {"[X] vnc.jpg"}, "vn", longText);
    EXPECT_TRUE(tooLong.renamed.empty());
    ASSERT_EQ(tooLong.failed.size(), 1u);
    // The system's reason follows the opening parenthesis; only the fixed prefix is compared.
    EXPECT_EQ(tooLong.message().rfind("These files could not be renamed and keep their names: vnc.jpg (", 0), 0u);
    // The refused file keeps its name, and the earlier renames stand.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.jpg", "b.jpg", "vnc.jpg"}));
}

TEST(SubfolderListing, PicturesOfAStackAndTheSubfoldersOfABatch)
{
    TempFolder dir;
    for (const char* d : {"b", "A", ".hidden"}) std::filesystem::create_directory(dir.file(d));
    for (const char* f : {"vnx.jpg", "a.jpg", "B.JPG", "notes.txt", "c.tif", ".d.png", "vn.png", "e.mpo", "C.tif"})
        touch(dir, f);
    // The order of subfolders is not part of what is checked, hence the sort. ".hidden" is left
    // out.
    auto folders = subfoldernames(dir.path());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"A", "b"}));
    // Hidden pictures are kept, and extensions match regardless of case. Other files (.txt, .mpo)
    // and names beginning "vn" are left out. Ties between names differing only in case put the
    // capital first.
    EXPECT_EQ(subfolderpictures(dir.path()), (std::vector<std::string>{".d.png", "a.jpg", "B.JPG", "C.tif", "c.tif"}));
    // A missing folder is a user error, not an empty list.
    EXPECT_THROW(subfolderpictures(dir.file("missing")), UserError);
}
