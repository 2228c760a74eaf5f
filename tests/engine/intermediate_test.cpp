// Intermediate images: the sharpened mean, the names, and runs over lists with unmarked
// entries, frames of another size, unreadable frames and Stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/intermediate.h"
#include "engine/pixgraph.h"
#include "stacking_support.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

// A 12 × 10 frame with a pattern of its own, so sharpening has edges to work on.
Image pattern(int seed, int w = 12, int h = 10)
{
    // Blue and green mix x, y and the seed, while red switches between 20 and 220 on blocks three
    // pixels wide and two tall, so frames with different seeds differ and every channel has edges.
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, {std::uint8_t((x * 37 + y * 11 + seed * 50) % 256), std::uint8_t((x * y + seed * 90) % 256),
                                std::uint8_t(((x / 3 + y / 2 + seed) % 2) * 200 + 20)});
    return img;
}

// Reference for one parent frame: a copy sharpened in place at radius 1 and 50 percent, the
// settings the tests below hold intermediateframe to.
Image sharpened(const Image& f)
{
    Image s = f;
    sharpen(s, s, 1, 50);
    return s;
}

}  // namespace

TEST(Intermediate, MeanOfTheSharpenedFramesRoundsUp)
{
    const Image a = pattern(0), b = pattern(1);
    const Image mean = intermediateframe(a, b);
    const Image sa = sharpened(a), sb = sharpened(b);
    // Each byte must be the mean of the two sharpened bytes rounded half up, so 10 and 13 give (23
    // + 1) >> 1 = 12, never 11.
    for (int y = 0; y < a.height(); ++y)
        for (std::size_t i = 0; i < a.rowBytes(); ++i)
            ASSERT_EQ(mean.row(y)[i], (sa.row(y)[i] + sb.row(y)[i] + 1) >> 1) << y << " " << i;
    // Two identical frames: the sharpened frame.
    EXPECT_EQ(intermediateframe(a, a), sa);
}

TEST(Intermediate, NamesGetTheirIBeforeTheExtensionsDot)
{
    // The i goes before the last dot only, so v.1.png keeps its first dot; a name with no dot gets
    // the i at its end, and a name already ending in i gets a second one.
    const std::pair<const char*, const char*> cases[] = {
        {"img_0001.jpg", "img_0001i.jpg"}, {"img_0001i.jpg", "img_0001ii.jpg"}, {"a.jpeg", "ai.jpeg"},
        {"x.tiff", "xi.tiff"},             {"v.1.png", "v.1i.png"},            {"noext", "noexti"},
    };
    for (auto [in, want] : cases) EXPECT_EQ(intermediatename(in), want) << in;
}

TEST(Intermediate, NewFramesGoMarkedDirectlyAboveTheirUpperParent)
{
    Workspace ws;
    ws.output_format = ".jpg";
    MemoryFiles mem;
    mem.files["a.jpg"] = pattern(0);
    mem.files["b.jpg"] = pattern(1);
    mem.files["c.jpg"] = pattern(2);
    // [X] marks an entry and [_] leaves it unmarked. Each pair of consecutive marked entries gets
    // one new marked frame, placed right before the second of the pair and after any unmarked
    // entries between them: a and b give ai before b, and b and c give bi before c.
    std::vector<std::string> list{"[_] top.jpg", "[X] a.jpg", "[_] u1.jpg", "[X] b.jpg", "[_] u2.jpg", "[_] u3.jpg", "[X] c.jpg"};
    std::vector<ListInsert> seen;
    StackHooks hooks = mem.hooks();
    // The hook reports each insertion as a position and an entry, and the run's own inserted list
    // must match it call for call.
    hooks.list_insert = [&](int position, const std::string& entry) { seen.push_back({position, entry}); };
    const IntermediateOutcome out = Insertintermediateimages1Click(ws, list, hooks);

    ASSERT_TRUE(out.ran);
    EXPECT_EQ(list, (std::vector<std::string>{"[_] top.jpg", "[X] a.jpg", "[_] u1.jpg", "[X] ai.jpg", "[X] b.jpg",
                                              "[_] u2.jpg", "[_] u3.jpg", "[X] bi.jpg", "[X] c.jpg"}));
    EXPECT_EQ(out.saved, (std::vector<std::string>{"ai.jpg", "bi.jpg"}));
    EXPECT_EQ(seen, out.inserted);
    EXPECT_EQ(mem.written["ai.jpg"], intermediateframe(pattern(0), pattern(1)));
    EXPECT_EQ(mem.written["bi.jpg"], intermediateframe(pattern(1), pattern(2)));
    EXPECT_EQ(ws.progress_caption, "Inserting");

    // One marked entry: nothing happens.
    std::vector<std::string> one{"[X] a.jpg", "[_] b.jpg"};
    EXPECT_FALSE(Insertintermediateimages1Click(ws, one, hooks).ran);
}

TEST(Intermediate, ExistingNamesGetAnotherI)
{
    // Name clashes are looked up on disk in ws.current_folder, not in MemoryFiles, so a real
    // folder is needed; the process id keeps concurrent runs apart.
    const auto dir = std::filesystem::temp_directory_path() / ("veltran_intermediate_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "img_0001i.jpg") << "x";
    std::ofstream(dir / "img_0002i.png") << "x";  // the name savejpg would write as png
    Workspace ws;
    ws.current_folder = dir.string() + "/";
    ws.output_format = ".png";
    MemoryFiles mem;
    mem.files["img_0001.jpg"] = pattern(0);
    mem.files["img_0002.jpg"] = pattern(1);
    mem.files["img_0003.jpg"] = pattern(2);
    std::vector<std::string> list{"[X] img_0001.jpg", "[X] img_0002.jpg", "[X] img_0003.jpg"};
    const IntermediateOutcome out = Insertintermediateimages1Click(ws, list, mem.hooks());
    // An existing img_0001i.jpg clashes although the output is .png, and img_0002i.png clashes by
    // the output extension; both names get a second i.
    EXPECT_EQ(out.saved, (std::vector<std::string>{"img_0001ii.png", "img_0002ii.png"}));
    std::filesystem::remove_all(dir);
}

TEST(Intermediate, BadFramesStopTheRunWithTheirName)
{
    Workspace ws;
    ws.output_format = ".jpg";
    MemoryFiles mem;
    mem.files["a.jpg"] = pattern(0);
    mem.files["b.jpg"] = pattern(1);
    // A frame whose size differs from the first frame's stops the run before anything is written
    // or inserted, although c.jpg is only reached in the second pair.
    mem.files["c.jpg"] = pattern(2, 14, 10);
    std::vector<std::string> list{"[X] a.jpg", "[X] b.jpg", "[X] c.jpg"};
    try {
        Insertintermediateimages1Click(ws, list, mem.hooks());
        FAIL() << "no refusal";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "c.jpg is 14 × 10 but the first frame is 12 × 10.");
    }
    EXPECT_TRUE(mem.written.empty());
    EXPECT_EQ(list.size(), 3u);

    // c.jpg's header reads but its picture does not: what was written stays.
    mem.files["c.jpg"] = pattern(2);
    StackHooks hooks = mem.hooks();
    // The original load hook is kept, so every frame except c.jpg loads as before.
    const auto load = hooks.load;
    hooks.load = [load](Workspace& w, const std::string& name) {
        if (name == "c.jpg") throw UserError("c.jpg cannot be read: the data ends early.");
        load(w, name);
    };
    try {
        Insertintermediateimages1Click(ws, list, hooks);
        FAIL() << "no message";
    } catch (const UserError& e) {
        // The load error keeps its own text and gains a sentence saying the earlier intermediate
        // frames stay.
        EXPECT_STREQ(e.what(), "c.jpg cannot be read: the data ends early. The intermediate images written before it stay in the list.");
    }
    // ai.jpg from the first pair stays in the list; the failing pair b and c gets no frame.
    EXPECT_EQ(list, (std::vector<std::string>{"[X] a.jpg", "[X] ai.jpg", "[X] b.jpg", "[X] c.jpg"}));

    // Stop after the first new frame.
    std::vector<std::string> again{"[X] a.jpg", "[X] b.jpg", "[X] c.jpg"};
    // Stop is requested whenever the run yields to the host; the expected list shows it ends after
    // ai.jpg, with bi.jpg never inserted.
    ws.host.process_events = [&ws] { ws.stop_requested = true; };
    const IntermediateOutcome stopped = Insertintermediateimages1Click(ws, again, mem.hooks());
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(again, (std::vector<std::string>{"[X] a.jpg", "[X] ai.jpg", "[X] b.jpg", "[X] c.jpg"}));
}
