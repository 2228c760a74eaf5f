// The menu operation "Auto-align positions && resize" over a list held in memory: the middle
// entry, the two passes, the "xy" files, Stop, files that cannot be read, and a drifting
// hand-held series that lines up afterwards.
#include <gtest/gtest.h>

#include <random>

#include "align_support.h"
#include "engine/align.h"
#include "engine/errors.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

std::string frameName(int i) { return "f" + std::to_string(i) + ".jpg"; }

// A list of `marks` ("X" marked, "_" unmarked), entry i naming frame i; all frames the same
// small picture so the alignment has nothing to do.
std::vector<std::string> makeList(AlignFiles& files, const std::string& marks)
{
    static const Image frame = renderFrame(48, 36, {});
    std::vector<std::string> list;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        files.files[frameName(int(i))] = frame;
        list.push_back(std::string(marks[i] == 'X' ? "[X] " : "[_] ") + frameName(int(i)));
    }
    return list;
}

}  // namespace

TEST(Middleentry, HasHalfTheMarkedEntriesBelowIt)
{
    struct Case {
        const char* marks;
        int middle;
    } cases[] = {
        {"", -1}, {"__", -1}, {"X", 0}, {"XX", 0}, {"XXX", 1}, {"XXXX", 1},
        {"XXXXXXXXXX", 4},    // 10 marked: 5 below the 5th from the top
        {"XXXXXXXXX", 4},     // 9 marked: 4 below
        {"X_X__X_X", 2},      // marked at 0, 2, 5, 7: two below index 2
        {"__XX__", 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list;
        for (const char* m = c.marks; *m; ++m) list.push_back(std::string(*m == 'X' ? "[X] " : "[_] ") + "a.jpg");
        EXPECT_EQ(middleentry(list), c.middle) << c.marks;
    }
}

TEST(Autoadjustxypositions, TenMarkedEntriesAlignFourUpAndFiveDown)
{
    AlignFiles files;
    auto list = makeList(files, "XXXXXXXXXX");
    Workspace ws;
    int steps = 0;
    ws.host.process_events = [&] { ++steps; };
    const AlignOutcome out = Autoadjustxypositions1Click(ws, list, files.hooks());

    EXPECT_TRUE(out.ran);
    EXPECT_EQ(out.middle, 4);
    EXPECT_EQ(out.aligned, (std::vector<int>{3, 2, 1, 0, 5, 6, 7, 8, 9}));
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(ws.progress_caption, "Alignment");
    EXPECT_EQ(ws.progress_total, 10);
    // The middle frame is read, written as it is, and read again as written for the second pass.
    EXPECT_EQ(files.loads, (std::vector<std::string>{"f4.jpg", "f3.jpg", "f2.jpg", "f1.jpg", "f0.jpg", "xyf4.jpg",
                                                     "f5.jpg", "f6.jpg", "f7.jpg", "f8.jpg", "f9.jpg"}));
    EXPECT_EQ(files.saves, (std::vector<std::string>{"xyf4.jpg", "xyf3.jpg", "xyf2.jpg", "xyf1.jpg", "xyf0.jpg",
                                                     "xyf5.jpg", "xyf6.jpg", "xyf7.jpg", "xyf8.jpg", "xyf9.jpg"}));
    EXPECT_EQ(out.saved, files.saves);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(list[std::size_t(i)], "[X] xy" + frameName(i));
    ASSERT_EQ(files.changes.size(), 10u);
    EXPECT_EQ(files.changes.front(), (std::pair<int, std::string>{4, "[X] xyf4.jpg"}));
    EXPECT_EQ(files.captions, (std::vector<std::string>{"VELTRAN: Alignment in progress...", "Alignment done."}));
    EXPECT_FALSE(out.stopped);
    EXPECT_TRUE(out.left_out.empty());
    EXPECT_EQ(out.message(), "");
}

TEST(Autoadjustxypositions, UnmarkedEntriesArePassedOverAndKeepTheirNames)
{
    AlignFiles files;
    auto list = makeList(files, "_XX_X_X_");  // marked 1, 2, 4, 6: middle 2
    Workspace ws;
    ws.stack_prepared = ws.background_prepared = true;
    const AlignOutcome out = Autoadjustxypositions1Click(ws, list, files.hooks());
    EXPECT_EQ(out.middle, 2);
    EXPECT_EQ(out.aligned, (std::vector<int>{1, 4, 6}));
    EXPECT_EQ(list, (std::vector<std::string>{"[_] f0.jpg", "[X] xyf1.jpg", "[X] xyf2.jpg", "[_] f3.jpg", "[X] xyf4.jpg",
                                              "[_] f5.jpg", "[X] xyf6.jpg", "[_] f7.jpg"}));
    // The stacks and background were made from the files the list no longer names.
    EXPECT_FALSE(ws.stack_prepared);
    EXPECT_FALSE(ws.background_prepared);
}

TEST(Autoadjustxypositions, FewerThanTwoMarkedEntriesDoNothing)
{
    for (const char* marks : {"", "___", "_X_"}) {
        AlignFiles files;
        auto list = makeList(files, marks);
        const auto before = list;
        Workspace ws;
        const AlignOutcome out = Autoadjustxypositions1Click(ws, list, files.hooks());
        EXPECT_FALSE(out.ran);
        EXPECT_EQ(list, before);
        EXPECT_TRUE(files.loads.empty());
    }
}

TEST(Autoadjustxypositions, UnreadableMiddleFrameChangesNothing)
{
    AlignFiles files;
    auto list = makeList(files, "XXXX");
    files.files.erase("f1.jpg");  // the middle of four: two marked entries below it
    const auto before = list;
    Workspace ws;
    ws.stack_prepared = true;
    bool started = false;
    ws.host.progress_start = [&] { started = true; };
    try {
        Autoadjustxypositions1Click(ws, list, files.hooks());
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "f1.jpg cannot be read: not a picture. It is the middle frame the series is aligned to, so nothing was aligned.");
    }
    EXPECT_EQ(list, before);
    EXPECT_TRUE(files.saves.empty());
    EXPECT_TRUE(files.changes.empty());
    EXPECT_FALSE(started);
    EXPECT_TRUE(ws.stack_prepared);
}

TEST(Autoadjustxypositions, FramesThatCannotBeAlignedKeepTheirEntries)
{
    AlignFiles files;
    auto list = makeList(files, "XXXXX");  // middle 2
    files.files.erase("f0.jpg");
    files.files["f4.jpg"] = Image(20, 20);
    Workspace ws;
    const AlignOutcome out = Autoadjustxypositions1Click(ws, list, files.hooks());
    EXPECT_EQ(out.aligned, (std::vector<int>{1, 3}));
    EXPECT_EQ(list, (std::vector<std::string>{"[X] f0.jpg", "[X] xyf1.jpg", "[X] xyf2.jpg", "[X] xyf3.jpg", "[X] f4.jpg"}));
    ASSERT_EQ(out.left_out.size(), 2u);
    EXPECT_EQ(out.message(), "These files were not aligned and keep their entries: f0.jpg (it cannot be read: not a picture); "
                             "f4.jpg (it is 20 × 20 but the middle frame is 48 × 36).");
}

TEST(Autoadjustxypositions, StopSkipsTheRestOfBothPasses)
{
    AlignFiles files;
    auto list = makeList(files, "XXXXXX");  // middle 2: three marked entries below it
    Workspace ws;
    bool ready = false;
    ws.host.progress_ready = [&] { ready = true; };
    ws.host.process_events = [&] { ws.stop_requested = true; };  // Stop pressed during the first frame
    const AlignOutcome out = Autoadjustxypositions1Click(ws, list, files.hooks());
    EXPECT_TRUE(out.stopped);
    EXPECT_TRUE(ready);
    EXPECT_EQ(out.aligned, (std::vector<int>{1}));
    EXPECT_EQ(list, (std::vector<std::string>{"[X] f0.jpg", "[X] xyf1.jpg", "[X] xyf2.jpg", "[X] f3.jpg", "[X] f4.jpg",
                                              "[X] f5.jpg"}));
    EXPECT_EQ(files.captions.back(), "Alignment done.");
}

// A hand-held series drifting steadily by 15 pixels over its seven frames (2.5 pixels a frame
// in a random direction, with half a pixel of jitter), growing by 0.3 % per frame and, with the
// rotation option, turning by 0.2° per frame.
std::vector<Image> driftingSeries(bool rotation, unsigned seed, int width, int height)
{
    constexpr int kFrames = 7;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double heading = 3.14159 * unit(rng), step = 15.0 / (kFrames - 1);
    std::vector<Image> frames;
    CameraPose pose;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back(renderFrame(width, height, pose));
        pose.shiftX += step * std::cos(heading) + 0.5 * unit(rng);
        pose.shiftY += step * std::sin(heading) + 0.5 * unit(rng);
        pose.zoom *= 1.003;
        if (rotation) pose.angle += 0.2;
    }
    return frames;
}

double worstNeighbourMisfit(const std::vector<const Image*>& frames)
{
    double worst = 0;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) worst = std::max(worst, cornerMisfit(*frames[i], *frames[i + 1]));
    return worst;
}

// The searches move whole search pixels, and their last scale step moves the sample grid's
// corners by 1.26 search pixels, so frames meet to about a search pixel: one pixel when the
// search runs at full size (inside a stacking run), two in the menu operation, which always
// searches at half size.
class DriftingSeries : public ::testing::TestWithParam<bool> {};

TEST_P(DriftingSeries, LinesUpAfterTheMenuOperation)
{
    const bool rotation = GetParam();
    const std::vector<Image> frames = driftingSeries(rotation, rotation ? 7 : 3, 640, 480);
    AlignFiles files;
    std::vector<std::string> list;
    std::vector<const Image*> raw;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        files.files[frameName(int(i))] = frames[i];
        list.push_back("[X] " + frameName(int(i)));
        raw.push_back(&frames[i]);
    }
    EXPECT_GT(worstNeighbourMisfit(raw), 3.0);

    Workspace ws;
    ws.correct_rotation = rotation;
    const AlignOutcome out = Autoadjustxypositions1Click(ws, list, files.hooks());
    ASSERT_EQ(out.aligned.size(), frames.size() - 1);
    std::vector<const Image*> aligned;
    for (const auto& entry : list) aligned.push_back(&files.files.at(entryname(entry)));
    EXPECT_LE(worstNeighbourMisfit(aligned), 3.0);
}

TEST_P(DriftingSeries, LinesUpFrameByFrameAsAStackingRunAlignsIt)
{
    // From the bottom up, each frame aligned to the one before at full search size.
    const bool rotation = GetParam();
    const std::vector<Image> frames = driftingSeries(rotation, rotation ? 5 : 4, 640, 480);
    Workspace ws;
    ws.correct_rotation = rotation;
    AlignState state;
    resetalign(state, ws);
    std::vector<Image> aligned{frames.back()};
    for (int i = int(frames.size()) - 2; i >= 0; --i) {
        Image frame = frames[std::size_t(i)];
        alignimage(state, aligned.back(), frame, false);
        aligned.push_back(std::move(frame));
    }
    std::vector<const Image*> ptrs;
    for (const auto& f : aligned) ptrs.push_back(&f);
    EXPECT_LE(worstNeighbourMisfit(ptrs), 1.5);
}

INSTANTIATE_TEST_SUITE_P(Alignment, DriftingSeries, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithRotation" : "ShiftAndScale"; });
