// The animated GIF generator on tiny pictures of one colour each: the frame order with and
// without "Go backwards", the delay and loop extension in the file, the list entry, and what
// is refused or left out.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <unistd.h>

#include <filesystem>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/imagefiles.h"
#include "depth3d/animated_gif.h"

using namespace veltran;
namespace fs = std::filesystem;

namespace {

// What readGif keeps from each frame of a GIF.
struct Frame {
    int red = 0;    // the picture's one colour: red channel
    int delay = 0;  // hundredths of a second
};

struct GifFile {
    int width = 0, height = 0;
    bool loops_forever = false;
    std::vector<Frame> frames;
};

// libgif read callback. UserData points to the bytes and a read position. It copies up to n of the
// bytes left, advances the position and returns the count copied, which is 0 at the end.
extern "C" int readBytes(GifFileType* gif, GifByteType* to, int n)
{
    auto* src = static_cast<std::pair<const Bytes*, std::size_t>*>(gif->UserData);
    const int k = std::min<int>(n, int(src->first->size() - src->second));
    std::copy_n(src->first->data() + src->second, k, to);
    src->second += std::size_t(k);
    return k;
}

// Reads the whole file with DGifSlurp, then takes the size, the loop flag and each frame's colour
// and delay. A failed open returns an empty GifFile after recording the test failure.
GifFile readGif(const std::string& path)
{
    const Bytes bytes = readWholeFile(path);
    std::pair<const Bytes*, std::size_t> src{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&src, readBytes, &error);
    EXPECT_NE(gif, nullptr);
    GifFile out;
    if (!gif) return out;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& img = gif->SavedImages[i];
        // e + 1 < count makes sure the block after NETSCAPE2.0, which holds the loop data, exists.
        for (int e = 0; e + 1 < img.ExtensionBlockCount; ++e)
            if (img.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE &&
                std::string(reinterpret_cast<char*>(img.ExtensionBlocks[e].Bytes), 11) == "NETSCAPE2.0") {
                const GifByteType* b = img.ExtensionBlocks[e + 1].Bytes;
                // The sub-block with id 1 and a little-endian loop count of 0 means loop forever;
                // only the first frame sets the flag.
                out.loops_forever = i == 0 && b[0] == 1 && b[1] == 0 && b[2] == 0;
            }
        GraphicsControlBlock gcb{};
        // The delay is in hundredths of a second.
        DGifSavedExtensionToGCB(gif, i, &gcb);
        // A frame's own colour map takes precedence over the global one. The first pixel's red
        // gives the frame's colour, since red is the same all over a picture made by plain.
        const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
        out.frames.push_back({map->Colors[img.RasterBits[0]].Red, gcb.DelayTime});
    }
    DGifCloseFile(gif, &error);
    return out;
}

// Red is fixed and identifies the picture; green and blue change with x and y (×9, up to 63 and 45
// at 8 × 6), so the picture is not one flat colour.
Image plain(int w, int h, int red)
{
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, {std::uint8_t(x * 9), std::uint8_t(y * 9), std::uint8_t(red)});
    return img;
}

class AnimatedGifTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name carries the process id and the test name, so runs do not share a folder;
        // it is cleared first of anything left over.
        dir_ = fs::temp_directory_path() / ("veltran-gif-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ws.current_folder = dir_.string() + "/";
        hooks.load = [](Workspace& w, const std::string& name) { loadimage(w, name); };
        hooks.probe = [](Workspace& w, const std::string& name) { return framesizefromheader(w.current_folder + name); };
        // Records where each new list entry went, instead of touching a real list.
        hooks.list_insert = [this](int position, const std::string& entry) { inserted.push_back({position, entry}); };
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The encoder follows the extension, with BMP for any other name.
    void picture(const std::string& name, int red, int w = 8, int h = 6)
    {
        const Image img = plain(w, h, red);
        writeFileAtomically(ws.current_folder + name, name.ends_with(".png")   ? encodePng(img)
                                                      : name.ends_with(".gif") ? encodeGif(img)
                                                                               : encodeBmp(img));
    }
    std::vector<int> reds(const GifFile& g)
    {
        std::vector<int> r;
        for (const Frame& f : g.frames) r.push_back(f.red);
        return r;
    }

    fs::path dir_;
    Workspace ws;
    StackHooks hooks;
    std::vector<ListInsert> inserted;
};

}  // namespace

TEST(AnimatedGifOrder, ForwardAndBackWithoutRepeatingTheEnds)
{
    struct {
        int n;
        bool back;
        std::vector<int> order;
    } cases[] = {{3, true, {0, 1, 2, 1}}, {2, true, {0, 1}}, {4, false, {0, 1, 2, 3}}, {5, true, {0, 1, 2, 3, 4, 3, 2, 1}},
                 {1, true, {0}}};
    for (const auto& c : cases) EXPECT_EQ(gifframeorder(c.n, c.back), c.order) << c.n;
    // gifspeed turns 50 into 43 and 0 into 2200.
    EXPECT_EQ(gifspeed(50), 43);
    EXPECT_EQ(gifspeed(0), 2200);
}

TEST_F(AnimatedGifTest, MarkedPicturesInListOrderWithDelayAndLoop)
{
    picture("a.bmp", 10);
    picture("b.bmp", 20);
    picture("c.png", 30);
    picture("d.bmp", 40);
    // Only marked entries are used, in list order, and the unmarked d.bmp is skipped. BMP and PNG
    // frames can be mixed.
    std::vector<std::string> list{"[X] a.bmp", "[_] d.bmp", "[X] b.bmp", "[X] c.png"};
    struct {
        bool back;
        const char* name;
        std::vector<int> reds;
    } cases[] = {{true, "animated.gif", {10, 20, 30, 20}}, {false, "plain", {10, 20, 30}}};
    for (const auto& c : cases) {
        // The options are the delay (12) and Go backwards.
        const AnimatedGifOutcome out = makeanimatedgif(ws, list, c.name, {12, c.back}, hooks);
        EXPECT_EQ(out.frames, int(c.reds.size()));
        const GifFile g = readGif(ws.current_folder + c.name);  // saved under exactly the typed name
        EXPECT_EQ(reds(g), c.reds) << c.name;
        EXPECT_EQ(g.width, 8);
        EXPECT_TRUE(g.loops_forever);
        for (const Frame& f : g.frames) EXPECT_EQ(f.delay, 12);
    }
    // Each new GIF is inserted at the top of the list, unmarked. The file is saved under the name
    // as typed, with no .gif added.
    EXPECT_EQ(list.front(), "[_] plain");
    // Frames encoded on a worker thread give the same file.
    ws.threads = 2;
    makeanimatedgif(ws, list, "threads", {12, false}, hooks);
    EXPECT_EQ(readWholeFile(ws.current_folder + "threads"), readWholeFile(ws.current_folder + "plain"));
    // The "threads" entry is dropped, so the check covers the first two runs.
    inserted.pop_back();
    EXPECT_EQ(inserted, (std::vector<ListInsert>{{0, "[_] animated.gif"}, {0, "[_] plain"}}));
    // A second run under a listed name writes the file again without a second entry.
    makeanimatedgif(ws, list, "plain", {}, hooks);
    EXPECT_EQ(inserted.size(), 2u);
    // The frames are the pictures themselves where they have few colours.
    EXPECT_EQ(decodeGif(readWholeFile(ws.current_folder + "plain"), "plain"), plain(8, 6, 10));
}

TEST_F(AnimatedGifTest, UnreadableFramesAreLeftOutAndNamed)
{
    picture("a.bmp", 10);
    picture("c.bmp", 30);
    // A BMP header start followed by too few bytes, so the file cannot be read.
    writeFileAtomically(ws.current_folder + "b.bmp", Bytes{'B', 'M', 1, 2});
    std::vector<std::string> list{"[X] a.bmp", "[X] b.bmp", "[X] pair.mpo", "[X] c.bmp"};
    const AnimatedGifOutcome out = makeanimatedgif(ws, list, "x.gif", {}, hooks);
    // Both unreadable frames are skipped, leaving only a.bmp (10) and c.bmp (30).
    EXPECT_EQ(reds(readGif(ws.current_folder + "x.gif")), (std::vector<int>{10, 30}));
    // Left-out files are reported in list order; pair.mpo is refused by its type, not by reading.
    ASSERT_EQ(out.left_out.size(), 2u);
    EXPECT_EQ(out.left_out[0].name, "b.bmp");
    EXPECT_EQ(out.left_out[1], (SkippedFile{"pair.mpo", "it is not a picture file"}));
    EXPECT_NE(out.message().find(" and pair.mpo (it is not a picture file) could not be read and were left out"),
              std::string::npos)
        << out.message();
}

// Each refusal throws UserError with a message beginning with the given text, writes no n.gif and
// adds no list entry.
TEST_F(AnimatedGifTest, RefusalsWriteNothing)
{
    picture("a.bmp", 10);
    // 9 × 6 against a.bmp's 8 × 6, to trigger the size refusal.
    picture("b.bmp", 20, 9, 6);
    picture("t.gif", 5);
    struct {
        std::vector<std::string> list;
        const char* name;
        const char* message;
    } cases[] = {
        {{"[_] a.bmp"}, "n.gif", kNoMarkedForGif},
        {{"[X] a.bmp", "[X] b.bmp"}, "n.gif", "b.bmp is 9 × 6 but the first frame is 8 × 6."},
        {{"[X] a.bmp"}, "../n.gif", "\"../n.gif\" is not a plain file name."},
        {{"[X] a.bmp"}, "sub/n.gif", "\"sub/n.gif\" is not a plain file name."},
        {{"[X] a.bmp", "[X] t.gif"}, "t.gif", "t.gif is one of the marked pictures and would be overwritten."},
    };
    for (auto& c : cases) {
        try {
            makeanimatedgif(ws, c.list, c.name, {}, hooks);
            ADD_FAILURE() << c.message;
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        EXPECT_FALSE(fs::exists(ws.current_folder + "n.gif"));
    }
    // t.gif was marked and named as the output, yet it still holds its own picture.
    EXPECT_EQ(decodeGif(readWholeFile(ws.current_folder + "t.gif"), "t"), plain(8, 6, 5));
    EXPECT_TRUE(inserted.empty());
}
