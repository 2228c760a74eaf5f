// Alignment inside a stacking run: "Align 1x" aligns every frame to the one processed before it
// while loading; "2x" first aligns the whole list into "xy" copies and stacks those.
#include <gtest/gtest.h>

#include "align_support.h"
#include "engine/align.h"
#include "engine/stacking.h"
#include "stacking_support.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

// Five drifting frames "f1.jpg" (top) … "f5.jpg", listed and marked.
std::vector<std::string> driftingList(MemoryFiles& mem, std::vector<Image>& frames)
{
    std::vector<std::string> list;
    frames = driftingFrames(320, 240);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string name = "f" + std::to_string(i + 1) + ".jpg";
        mem.files[name] = frames[i];
        list.push_back("[X] " + name);
    }
    return list;
}

// The memory files' hooks, with what the run writes readable afterwards, as files are.
StackHooks readableHooks(MemoryFiles& mem)
{
    StackHooks hooks = mem.hooks();
    hooks.save = [&mem, save = hooks.save](Workspace& ws, const Image& image, const std::string& name) {
        save(ws, image, name);
        mem.files[ws.last_saved_name] = image;
    };
    return hooks;
}

}  // namespace

TEST(StackRunAlignment, OneXAlignsEachFrameToTheOneBeforeIt)
{
    MemoryFiles mem;
    std::vector<Image> frames;
    auto list = driftingList(mem, frames);
    Workspace ws;
    quiet(ws);
    ws.correct_rotation = true;
    ws.stacking.align = true;
    const StackOutcome out = BnGoStackClick(ws, list, mem.hooks());
    ASSERT_TRUE(out.ran);
    EXPECT_NE(out.saved.front().find("_al1.jpg"), std::string::npos) << out.saved.front();
    // Nothing but the result is written; the frames are aligned in memory only.
    EXPECT_EQ(out.saved.size(), 1u);

    // The frames were aligned from the bottom up, each to the aligned frame before it: the last
    // one processed (the top entry) is what the same steps give on their own.
    AlignState st;
    resetalign(st, ws);
    Image reference = frames.back();
    for (int i = 3; i >= 0; --i) {
        Image f = frames[std::size_t(i)];
        alignimage(st, reference, f, false);
        reference = f;
    }
    EXPECT_EQ(ws.bmp_load, reference);
    EXPECT_NE(ws.bmp_load, frames.front());
}

TEST(StackRunAlignment, TwoXStacksTheAlignedCopiesOfTheWholeList)
{
    MemoryFiles mem;
    std::vector<Image> frames;
    auto list = driftingList(mem, frames);
    StackHooks hooks = readableHooks(mem);
    std::vector<std::pair<int, std::string>> replaced;
    hooks.list_replace = [&](int index, const std::string& entry) { replaced.emplace_back(index, entry); };
    Workspace ws;
    quiet(ws);
    ws.stacking.align = true;
    ws.stacking.align_2x = true;
    const StackOutcome out = BnGoStackClick(ws, list, hooks);
    ASSERT_TRUE(out.ran);

    // The middle entry first, then up, then down; every entry names its aligned copy.
    EXPECT_EQ(replaced, (std::vector<std::pair<int, std::string>>{{2, "[X] xyf3.jpg"}, {1, "[X] xyf2.jpg"},
                                                                  {0, "[X] xyf1.jpg"}, {3, "[X] xyf4.jpg"},
                                                                  {4, "[X] xyf5.jpg"}}));
    EXPECT_EQ(list[1], "[X] xyf1.jpg");  // after the result, inserted at the top
    EXPECT_EQ(list.back(), "[X] xyf5.jpg");
    // The loading pass reads the copies from the bottom up.
    const std::vector<std::string> tail(mem.loads.end() - 5, mem.loads.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"xyf5.jpg", "xyf4.jpg", "xyf3.jpg", "xyf2.jpg", "xyf1.jpg"}));
    EXPECT_NE(out.saved.back().find("_al2.jpg"), std::string::npos) << out.saved.back();
    EXPECT_EQ(ws.progress_caption, "Stacking");
}

TEST(StackRunAlignment, ARunThatReusesItsFramesDoesNotAlignAgain)
{
    MemoryFiles mem;
    std::vector<Image> frames;
    auto list = driftingList(mem, frames);
    Workspace ws;
    quiet(ws);
    ws.stacking.align = true;
    ws.stacking.align_2x = true;
    BnGoStackClick(ws, list, readableHooks(mem));
    ASSERT_TRUE(ws.stack_prepared);
    const std::size_t loads = mem.loads.size(), files = mem.files.size();
    ws.stacking.noise = "2";  // a final-stage setting
    BnGoStackClick(ws, list, readableHooks(mem));
    EXPECT_EQ(mem.loads.size(), loads);
    EXPECT_EQ(mem.files.size(), files + 1);  // only the new result
}
