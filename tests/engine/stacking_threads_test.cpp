// Stacking on several threads: runs with 1, 2 and 4 threads write byte-identical files under
// every background mode, with alignment, the weighted average and the final stages' settings;
// and the two pieces that spread the work, forbands and ReadAhead.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>

#include "align_support.h"
#include "engine/parallel.h"
#include "stacking_support.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

// The memory files' hooks with the reading apart from the workspace that the read-ahead uses,
// and what the run writes readable afterwards (the "2x" alignment stacks its own copies).
StackHooks threadedHooks(MemoryFiles& mem)
{
    // Starts from the memory files' hooks, so load, probe and write_bitmap still record into mem
    // as in the other stacking tests; only read and save are replaced below.
    StackHooks hooks = mem.hooks();
    // Unlike load, read fills no workspace and returns the picture itself, so it can run away from
    // the run's workspace; it looks only in mem.files, and an absent name throws the same "not a
    // picture" reason that load and probe give.
    hooks.read = [&mem](const std::string&, const std::string& name) {
        const auto it = mem.files.find(name);
        if (it == mem.files.end()) throw UnreadableFile(name, "not a picture");
        return it->second;
    };
    // The base save is captured by value before hooks.save is overwritten, so the wrapper calls
    // the recording save and not itself.
    hooks.save = [&mem, save = hooks.save](Workspace& ws, const Image& image, const std::string& name) {
        save(ws, image, name);
        // ws.last_saved_name is only known after the wrapped save has run; putting the picture
        // into mem.files under that name lets a later read or probe find it.
        mem.files[ws.last_saved_name] = image;
    };
    return hooks;
}

// The drifting frames of the alignment tests as "d1.jpg" … "d5.jpg".
std::vector<std::string> driftingSeries(MemoryFiles& mem, int w, int h)
{
    std::vector<std::string> list;
    const std::vector<Image> frames = driftingFrames(w, h);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string name = "d" + std::to_string(i + 1) + ".jpg";
        mem.files[name] = frames[i];
        // Each entry carries the "[X] " mark, as addSampleSeries gives its frames, so every
        // drifting frame takes part.
        list.push_back("[X] " + name);
    }
    return list;
}

// The tables below fill the fields by position: name, background, noise, patches, weighted, smart,
// filter, align, align2x, rotation, test4, steps, depthmap, probe. For example, {"colour, fixed
// filter 12", B::Colour, "6", "0", 0, false, 12} turns the smart filter off and sets the filter to
// 12. Reordering the fields would silently change every row.
struct Settings {
    const char* name;
    BackgroundMode background = BackgroundMode::DarkBrightMix;
    std::string noise = "1";
    std::string patches = "0";
    int weighted = 0;
    bool smart = true;
    // One value feeds both the text of the fixed filter and the numeric filter setting in
    // stackWith.
    int filter = 5;
    bool align = false, align2x = false, rotation = false;
    bool test4 = false, steps = false, depthmap = true;
    bool probe = true;  // false: sizes and unreadable files are found as the frames are read
};

// Every file one run writes (results, depth maps, steps), the list it leaves and the pictures
// it keeps.
struct RunFiles {
    std::map<std::string, Image> written;
    std::vector<std::string> list;
    std::vector<SkippedFile> leftOut;
    Image result, depthindex;
    friend bool operator==(const RunFiles&, const RunFiles&) = default;
};

// Each run starts from a fresh MemoryFiles that copies only the series' pictures, so nothing
// written, loaded or probed by one run reaches the next. BnGoStackClick works on out.list, and
// what it leaves there is compared between runs.
RunFiles stackWith(const MemoryFiles& series, const std::vector<std::string>& list, const Settings& s, int threads,
                   bool single)
{
    MemoryFiles mem;
    mem.files = series.files;
    Workspace ws;
    quiet(ws);
    ws.threads = threads;
    ws.background_mode = s.background;
    // A fixed background colour keeps the Colour mode equal across runs and thread counts.
    ws.stacking.background_colour = 0x3060c0;
    ws.stacking.noise = s.noise;
    ws.stacking.patches = s.patches;
    ws.stacking.weighted_percent = s.weighted;
    ws.stacking.smart_filter = s.smart;
    ws.stacking.fixed_filter = std::to_string(s.filter);
    ws.stacking.filter_setting = s.filter;
    ws.stacking.align = s.align;
    ws.stacking.align_2x = s.align2x;
    ws.correct_rotation = s.rotation;
    ws.stacking.test4 = s.test4;
    ws.export_steps = s.steps;
    ws.auto_save_depthmap = s.depthmap;
    StackHooks hooks = threadedHooks(mem);
    hooks.single_run = single;
    if (!s.probe) hooks.probe = nullptr;
    RunFiles out;
    out.list = list;
    const StackOutcome o = BnGoStackClick(ws, out.list, hooks);
    // mem.written holds both what save wrote (under the name it chose) and what write_bitmap wrote
    // (under its path), so the step exports are compared too.
    out.written = mem.written;
    out.leftOut = o.left_out;
    out.result = ws.bmp_result;
    out.depthindex = ws.bmp_depthindex;
    return out;
}

// For each settings row, under both the single run and the window's run, the one-thread run is the
// reference. The 2- and 4-thread runs must leave the same list and the same left-out files with
// their reasons. They must also write the same names with equal pictures and keep an equal result
// and depth index.
void expectSameOnEveryThreadCount(const MemoryFiles& series, const std::vector<std::string>& list,
                                  const std::vector<Settings>& table)
{
    for (const Settings& s : table)
        for (const bool single : {false, true}) {
            SCOPED_TRACE(::testing::Message() << s.name << (single ? ", single run" : ", window's run"));
            const RunFiles one = stackWith(series, list, s, 1, single);
            // Without this, a settings row that wrote nothing would pass trivially.
            ASSERT_FALSE(one.written.empty());
            for (const int threads : {2, 4}) {
                SCOPED_TRACE(::testing::Message() << threads << " threads");
                const RunFiles many = stackWith(series, list, s, threads, single);
                EXPECT_EQ(many.list, one.list);
                EXPECT_EQ(many.leftOut, one.leftOut);
                // Checking the count first makes an extra file in the threaded run fail as well;
                // the loop below only looks up the reference's names.
                ASSERT_EQ(many.written.size(), one.written.size());
                for (const auto& [name, picture] : one.written) {
                    const auto it = many.written.find(name);
                    ASSERT_NE(it, many.written.end()) << name;
                    EXPECT_TRUE(it->second == picture) << name << " differs";
                }
                EXPECT_TRUE(many.result == one.result);
                EXPECT_TRUE(many.depthindex == one.depthindex);
            }
        }
}

}  // namespace

TEST(StackThreads, SampleSeriesGivesTheSameFilesOnOneTwoAndFourThreads)
{
    MemoryFiles series;
    // Six frames of 200 × 150 from the sample scene; the rows cover every background mode, and the
    // last turns on test 4, the step export and a weighted average of 50.
    const std::vector<std::string> list = addSampleSeries(series, 200, 150, 6);
    using B = BackgroundMode;
    expectSameOnEveryThreadCount(series, list,
                                 {
                                     {"defaults"},
                                     {"mean", B::Mean, "3"},
                                     {"darkest", B::Darkest, "2", "-2"},
                                     {"brightest", B::Brightest, "2", "3"},
                                     {"mix, weighted 30", B::DarkBrightMix, "1", "0", 30},
                                     {"last image, weighted 100", B::LastImage, "4", "2", 100},
                                     {"colour, fixed filter 12", B::Colour, "6", "0", 0, false, 12},
                                     {"test 4 with steps", B::Mean, "1", "0", 50, true, 5, false, false, false, true, true},
                                 });
}

TEST(StackThreads, AlignedSeriesGivesTheSameFilesOnOneTwoAndFourThreads)
{
    MemoryFiles series;
    const std::vector<std::string> list = driftingSeries(series, 240, 180);
    using B = BackgroundMode;
    // All rows set align (eighth field); the second adds rotation correction, the third the 2x
    // alignment, whose saved copies come back through threadedHooks' save.
    expectSameOnEveryThreadCount(series, list,
                                 {
                                     {"1x", B::DarkBrightMix, "1", "0", 0, true, 5, true},
                                     {"1x with rotation, weighted 40", B::Mean, "2", "-1", 40, true, 5, true, false, true},
                                     {"2x", B::LastImage, "1", "0", 0, true, 5, true, true},
                                 });
}

TEST(StackThreads, UnreadableFramesAndHalfSizeMapsGiveTheSameFiles)
{
    // Large frames get half-size contrast maps; an unreadable entry in the middle and one at the
    // bottom are left out and named as with one thread.
    MemoryFiles series;
    std::vector<std::string> list = addSampleSeries(series, 1600, 1400, 3);
    // The list becomes f1, missing.jpg, f2, f3, notes.txt; neither added name is in the series, so
    // both fail when read.
    list.insert(list.begin() + 1, "[X] missing.jpg");
    list.push_back("[X] notes.txt");
    Settings s{"found while reading, weighted 60", BackgroundMode::Darkest, "2", "0", 60};
    s.probe = false;
    expectSameOnEveryThreadCount(series, list, {s});
    const RunFiles run = stackWith(series, list, s, 2, true);
    // The reason survives the reading ahead on another thread.
    EXPECT_EQ(run.leftOut, (std::vector<SkippedFile>{{"notes.txt", "not a picture"}, {"missing.jpg", "not a picture"}}));
}

TEST(Parallel, BandsCoverTheRowsOnceInOrder)
{
    struct Case {
        int first, last, threads, minRows;
        int bands;
    };
    // Fields are first row, end row, threads, minimum rows per band and the expected band count.
    // {0, 100, 4, 32} expects 3 bands, fewer than the threads, and {0, 7, 16, 1} expects 7, one
    // per row. {3, 3, …} is an empty range and expects no call at all.
    for (const Case c : {Case{0, 100, 1, 32, 1}, Case{0, 100, 4, 32, 3}, Case{5, 395, 4, 32, 4}, Case{0, 10, 8, 1, 8},
                         Case{3, 3, 4, 1, 0}, Case{0, 31, 2, 32, 1}, Case{0, 7, 16, 1, 7}}) {
        SCOPED_TRACE(::testing::Message() << c.first << ".." << c.last << " on " << c.threads);
        // The callback can run on several threads at once, so inserting into the set is guarded.
        std::mutex m;
        std::set<std::pair<int, int>> seen;
        forbands(c.first, c.last, BandSettings{c.threads, c.minRows}, [&](int b0, int b1) {
            std::lock_guard lock(m);
            seen.insert({b0, b1});
        });
        ASSERT_EQ(int(seen.size()), c.bands);
        // The set orders bands by start, so walking it checks that each band starts where the last
        // ended and is not empty; the end bound is exclusive, so the last band must end exactly at
        // c.last.
        int next = c.first;
        for (const auto& [b0, b1] : seen) {
            EXPECT_EQ(b0, next);
            EXPECT_GT(b1, b0);
            next = b1;
        }
        if (c.bands > 0) {
            EXPECT_EQ(next, c.last);
        }
    }
}

TEST(Parallel, AnExceptionOfAnyBandReachesTheCallerAfterAllEnded)
{
    for (const int failing : {0, 1, 3}) {
        std::atomic<int> ended = 0;
        // Rows 0..4 on four threads with a one-row minimum give four one-row bands, so b0 names
        // the band; the failing band is the first, the second and the last in turn.
        EXPECT_THROW(forbands(0, 4, BandSettings{4, 1},
                              [&](int b0, int) {
                                  ++ended;
                                  if (b0 == failing) throw std::runtime_error("band");
                              }),
                     std::runtime_error);
        // All four bands counted themselves, so forbands rethrows only after the other bands
        // ended, whichever band failed.
        EXPECT_EQ(ended, 4);
    }
}

TEST(Parallel, ReadAheadGivesTheItemsAndErrorsAsReadingThemInPlace)
{
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "ahead" : "in place");
        // Both modes must look the same to the caller: take(n) gives item n, read now if it was
        // not read ahead, and the reader's error for item 3 comes out of take(3), not out of
        // ahead(3).
        ReadAhead<int> items(ahead, [](int i) {
            if (i == 3) throw UserError("item 3 cannot be read.");
            return i * i;
        });
        EXPECT_EQ(items.take(1), 1);  // nothing read ahead: read now
        items.ahead(2);
        EXPECT_EQ(items.take(2), 4);
        items.ahead(3);
        EXPECT_THROW(items.take(3), UserError);
        items.ahead(4);
        // Item 4 was read ahead but item 5 is asked for, so 5 is read in place and gives 25.
        EXPECT_EQ(items.take(5), 25);  // another item than the one read ahead
        items.ahead(6);                // dropped when the reader ends
    }
}
