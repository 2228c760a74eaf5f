// Depth utilities: flipping codes and depth colours, and the grey depth bitmap with its list
// entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "depth3d/depth_utilities.h"
#include "engine/errors.h"
#include "engine/stacking.h"

using namespace veltran;

TEST(DepthUtilities, FlipTurnsCodesAndRecoloursOnlyColouredPixels)
{
    const DepthColourTable colours = machfarbcode();
    Image index(4, 1), map(4, 1);
    const std::uint8_t codes[] = {0, 127, 200, 255};
    for (int x = 0; x < 4; ++x) {
        index.setPixel(x, 0, {9, 9, codes[x]});
        map.setPixel(x, 0, colours[codes[x]]);
    }
    map.setPixel(1, 0, colours[256]);       // grey: no reliable depth
    map.setPixel(3, 0, {255, 255, 0});      // a colour stack's never-chosen pixel
    const Image keep = index;
    flipdepth(index, map, colours);
    EXPECT_EQ(index.pixel(0, 0), (Image::Bgr{9, 9, 255}));
    EXPECT_EQ(index.pixel(1, 0), (Image::Bgr{9, 9, 128}));
    EXPECT_EQ(index.pixel(2, 0).r, 55);
    EXPECT_EQ(map.pixel(0, 0), colours[255]);
    EXPECT_EQ(map.pixel(1, 0), colours[256]);
    EXPECT_EQ(map.pixel(2, 0), colours[55]);
    EXPECT_EQ(map.pixel(3, 0), colours[0]);  // |255 − 255| + |0 − 255| > 40: coloured
    flipdepth(index, map, colours);
    EXPECT_EQ(index, keep);
    EXPECT_EQ(map.pixel(2, 0), colours[200]);

    // Without a coloured depth map (a headless run that did not keep it) only codes turn.
    Image none;
    flipdepth(index, none, colours);
    EXPECT_EQ(index.pixel(0, 0).r, 255);
}

TEST(DepthUtilities, GreyBitmapIsWrittenOnceListedOnceAndNeedsADepthMap)
{
    const auto dir = std::filesystem::temp_directory_path() / ("veltran_greydepth_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Workspace ws;
    ws.current_folder = dir.string() + "/";
    std::vector<std::string> list{"[X] a.jpg"};

    // Before any stack, with no such file: a message and nothing else.
    try {
        Setdepthmaptogreyscale1Click(ws, list);
        FAIL() << "no message";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("no depth map yet"), std::string::npos) << e.what();
    }
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / kGreyDepthName));

    ws.bmp_depthindex = Image(3, 2);
    ws.bmp_depthindex.setPixel(1, 1, {0, 0, 200});
    ws.depthmap_ready = true;
    GreyDepthOutcome out = Setdepthmaptogreyscale1Click(ws, list);
    EXPECT_EQ(out.path, ws.current_folder + kGreyDepthName);
    EXPECT_TRUE(out.listed);
    EXPECT_EQ(ws.last_saved_name, kGreyDepthName);
    EXPECT_EQ(ws.bmp_load.pixel(0, 0), (Image::Bgr{255, 255, 255}));
    EXPECT_EQ(ws.bmp_load.pixel(1, 1), (Image::Bgr{55, 55, 55}));
    out = Setdepthmaptogreyscale1Click(ws, list);
    EXPECT_FALSE(out.listed);
    EXPECT_EQ(list, (std::vector<std::string>{"[_] depthmap_grey.bmp", "[X] a.jpg"}));

    // Before any stack in a folder that holds the file: it is read and listed, not written.
    Workspace fresh;
    fresh.current_folder = ws.current_folder;
    std::vector<std::string> other{"[X] a.jpg"};
    out = Setdepthmaptogreyscale1Click(fresh, other);
    EXPECT_TRUE(out.path.empty());
    EXPECT_EQ(fresh.bmp_load, ws.bmp_load);
    EXPECT_EQ(other.front(), "[_] depthmap_grey.bmp");
    std::filesystem::remove_all(dir);
}
