// The subfolder batch's list and its run over the marked subfolders, with the list filling and
// the stacking run played by the test.
#include <gtest/gtest.h>

#include <map>

#include "engine/errors.h"
#include "engine/subfolder_batch.h"

using namespace veltran;

TEST(SubfolderBatch, FolderTextIsShortenedInTheMiddle)
{
    // The shown text drops the trailing delimiter. The last case keeps its first 19 characters,
    // the slash and 18 digits, then " ... " and its last 26, the alphabet.
    struct { const char* folder; const char* shown; } cases[] = {
        {"/photos/night/", "/photos/night"},
        {"/photos/night", "/photos/night"},
        // 45 characters stay whole; 46 lose their middle: 19 + " ... " + 26.
        {"/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/", "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"/0123456789012345678-middle-abcdefghijklmnopqrstuvwxyz/",
         "/012345678901234567 ... abcdefghijklmnopqrstuvwxyz"},
    };
    for (auto c : cases) EXPECT_EQ(shortfoldertext(c.folder), c.shown) << c.folder;
}

TEST(SubfolderBatch, EntriesInCharacterCodeOrderAllMarked)
{
    // Character code order puts upper case before lower case and "B10" before "B2", since '1'
    // sorts before '2'; every entry gets the "[X] \" mark.
    const auto entries = subfolderentries({"b", "A", "c", "B10", "B2"});
    EXPECT_EQ(entries, (std::vector<std::string>{"[X] \\A", "[X] \\B10", "[X] \\B2", "[X] \\b", "[X] \\c"}));
    // subfoldername strips the mark and the backslash, and flipfoldermark toggles the mark between
    // X and _ either way.
    EXPECT_EQ(subfoldername(entries[3]), "b");
    EXPECT_EQ(flipfoldermark(entries[0]), "[_] \\A");
    EXPECT_EQ(flipfoldermark("[_] \\A"), "[X] \\A");
}

namespace {

// A batch over named subfolders whose "pictures" the test gives; the run records what it saw.
struct FakeBatch {
    Workspace ws;
    std::map<std::string, int> pictures;       // subfolder → pictures it holds
    std::map<std::string, std::string> fails;  // subfolder → the run's fault
    std::string stopIn;                        // the user presses Stop in this subfolder
    std::vector<std::string> seen;             // "folder number name" of every run
    int clears = 0;

    BatchOutcome run(const std::vector<std::string>& entries)
    {
        BatchHooks h;
        h.clear = [this](Workspace&) { ++clears; };
        // std::map's operator[] gives 0 pictures for a folder the test did not list.
        h.fill = [this](Workspace& w) { w.marked_count = std::uint16_t(pictures[w.current_folder]); };
        h.stack = [this](Workspace& w) {
            // Every call must find the batch running and stack_prepared cleared. The fake sets it
            // at the end, so stackfolders must reset it before each subfolder.
            EXPECT_TRUE(w.batch_running);
            EXPECT_FALSE(w.stack_prepared);
            if (auto it = fails.find(w.current_folder); it != fails.end()) throw UserError(it->second);
            StackOutcome out;
            out.ran = true;
            // Records folder, list number and result name, so a test sees which subfolders ran, in
            // what order and under what names.
            seen.push_back(w.current_folder + " " + std::to_string(w.batch_folder_number) + " " + stackresultname(w));
            out.saved.push_back(stackresultname(w));
            // Stop is set from inside the stacking of that subfolder, as if pressed while it ran.
            if (w.current_folder == stopIn) w.stop_requested = true;
            w.stack_prepared = true;
            return out;
        };
        return stackfolders(ws, entries, h);
    }
};

}  // namespace

TEST(SubfolderBatch, MarkedSubfoldersAreStackedWithTheirListNumbers)
{
    FakeBatch b;
    b.ws.current_folder = "/up/";
    b.ws.output_format = ".jpg";
    b.ws.stacking.noise = "0";
    b.pictures = {{"/up/A/", 3}, {"/up/b/", 2}, {"/up/c/", 2}, {"/up/d/", 1}};
    // A is unmarked and d holds one picture, so only b and c are stacked. Their numbers 2 and 3
    // are list positions that count the unmarked A, and they lead the result names as two digits.
    const auto out = b.run({"[_] \\A", "[X] \\b", "[X] \\c", "[X] \\d"});
    EXPECT_EQ(b.seen, (std::vector<std::string>{"/up/b/ 2 02vnstkd.jpg", "/up/c/ 3 03vnstkd.jpg"}));
    EXPECT_EQ(out.stacked, 2);
    EXPECT_EQ(out.saved, (std::vector<std::string>{"02vnstkd.jpg", "03vnstkd.jpg"}));
    EXPECT_TRUE(out.skipped.empty());  // d with one picture is passed over without a word
    EXPECT_EQ(out.message(), "");
    EXPECT_EQ(b.clears, 4);            // the list is emptied for every entry, marked or not
    EXPECT_FALSE(b.ws.batch_running);
    EXPECT_EQ(b.ws.batch_parent_folder, "/up/");
    EXPECT_EQ(b.ws.current_folder, "/up/");
    // Only d holds one picture, so this is the count its fill left; the parent folder comes back
    // as the current one.
    EXPECT_EQ(b.ws.marked_count, 1);
}

TEST(SubfolderBatch, AFailingSubfolderIsPassedOverAndNamedAtTheEnd)
{
    FakeBatch b;
    b.ws.current_folder = "/up/";
    b.pictures = {{"/up/a/", 2}, {"/up/b/", 2}, {"/up/c/", 2}, {"/up/d/", 2}};
    b.fails = {{"/up/a/", "x.jpg is 8 × 8 but the first frame is 4 × 4."},
               {"/up/c/", "None of the marked files can be read, so there is nothing to stack."}};
    // a and c throw, b and d are stacked; the notes name each subfolder bare, with the thrown
    // reason, in list order.
    const auto out = b.run({"[X] \\a", "[X] \\b", "[X] \\c", "[X] \\d"});
    EXPECT_EQ(out.stacked, 2);
    EXPECT_EQ(out.skipped, (std::vector<FolderNote>{{"a", "x.jpg is 8 × 8 but the first frame is 4 × 4."},
                                                    {"c", "None of the marked files can be read, so there is nothing to stack."}}));
    EXPECT_EQ(out.message(),
              "2 subfolders could not be stacked and were passed over:\n"
              "a: x.jpg is 8 × 8 but the first frame is 4 × 4.\n"
              "c: None of the marked files can be read, so there is nothing to stack.");
    EXPECT_FALSE(b.ws.batch_running);

    // A hand-made outcome checks the singular wording of both sections and the blank line that
    // separates them.
    BatchOutcome one;
    one.skipped = {{"a", "Why."}};
    one.left_out = {{"e", "bad.jpg could not be read (it is broken) and was left out of the stack."}};
    EXPECT_EQ(one.message(),
              "One subfolder could not be stacked and was passed over:\na: Why.\n\n"
              "In one subfolder files were left out of the stack:\n"
              "e: bad.jpg could not be read (it is broken) and was left out of the stack.");
}

TEST(SubfolderBatch, StopEndsTheBatchAfterTheSubfolderItWasPressedIn)
{
    FakeBatch b;
    b.ws.current_folder = "/up";  // without its delimiter
    // Because the leftover stop has no effect, the first subfolder is still stacked; the stop
    // pressed in b ends the batch after b, so c never runs and the count is 2.
    b.ws.stop_requested = true;   // left over from an earlier operation: no effect
    b.pictures = {{"/up/a/", 2}, {"/up/b/", 2}, {"/up/c/", 2}};
    b.stopIn = "/up/b/";
    const auto out = b.run({"[X] \\a", "[X] \\b", "[X] \\c"});
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.stacked, 2);
    // The parent given without its delimiter comes back with one.
    EXPECT_EQ(b.ws.current_folder, "/up/");
}
