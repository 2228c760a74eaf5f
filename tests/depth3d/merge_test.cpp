// Merge and stitch geometry, the side-by-side mount and its file name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/io/image_decoder.h"
#include "depth3d/merge.h"
#include "support/pictures.h"

namespace fs = std::filesystem;
using namespace veltran;
using veltran::testing::filled;

namespace {
const Image::Bgr kA{10, 20, 30}, kB{200, 100, 50}, kCanvas{0x7F, 0x7F, 0x7F};
}

TEST(Merge, LayoutOfTheWorkedExamples)
{
    struct {
        int wa, ha, xa, ya, wb, hb, xb, yb;
        MergeLayout want;
    } cases[] = {
        // Same points, same sizes: one picture's size, the second covers the first.
        {400, 300, 100, 50, 400, 300, 100, 50, {400, 300, 0, 0, 0, 0}},
        {400, 300, 100, 50, 300, 200, 20, 10, {400, 300, 0, 0, 80, 40}},
        // The second point lies further in: the first picture moves right and down.
        {100, 80, 10, 5, 100, 80, 60, 45, {150, 120, 50, 40, 0, 0}},
        // Points outside their pictures are moved onto their last pixel.
        {100, 80, 500, -7, 100, 80, 99, 0, {100, 80, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const MergeLayout l = mergelayout(c.wa, c.ha, c.xa, c.ya, c.wb, c.hb, c.xb, c.yb);
        EXPECT_EQ(l.width, c.want.width) << c.xa;
        EXPECT_EQ(l.height, c.want.height) << c.xa;
        EXPECT_EQ(l.ax, c.want.ax) << c.xa;
        EXPECT_EQ(l.ay, c.want.ay) << c.xa;
        EXPECT_EQ(l.bx, c.want.bx) << c.xa;
        EXPECT_EQ(l.by, c.want.by) << c.xa;
    }
    const Image m = mergeimages(filled(40, 30, kA), 10, 5, filled(30, 20, kB), 2, 1);
    ASSERT_EQ(m.width(), 40);
    ASSERT_EQ(m.height(), 30);
    EXPECT_EQ(m.pixel(0, 0), kA);
    EXPECT_EQ(m.pixel(8, 4), kB);    // the second from (8, 4) on, over the first
    EXPECT_EQ(m.pixel(37, 23), kB);
    const Image grey = mergeimages(filled(10, 10, kA), 0, 0, filled(10, 10, kB), 9, 9);
    EXPECT_EQ(grey.pixel(18, 0), kCanvas);  // neither picture lies there
}

TEST(Merge, SideBySideNameAndMount)
{
    EXPECT_EQ(sidebysidename("left.jpg", "right.jpg"), "SBS_leftg_rightg.bmp");
    EXPECT_EQ(sidebysidename("a.b.png", "x.j"), "SBS_apng_x.bmp");  // ".b." goes first, then nothing is left
    // A taller and wider second picture is cut at the bottom and the right.
    const Image m = mountsidebyside(filled(20, 10, kA), filled(30, 25, kB));
    ASSERT_EQ(m.width(), 40);
    ASSERT_EQ(m.height(), 10);
    EXPECT_EQ(m.pixel(19, 9), kA);
    EXPECT_EQ(m.pixel(20, 0), kB);
    EXPECT_EQ(m.pixel(39, 9), kB);
}

TEST(Merge, MountTheFirstTwoMarkedFiles)
{
    const fs::path dir = fs::temp_directory_path() / ("veltran_mount_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Workspace ws;
    ws.current_folder = dir.string() + "/";
    ws.output_format = ".jpg";  // the mount is a bitmap whatever the format
    MountHooks hooks;
    hooks.load = [](Workspace& w, const std::string& name) { w.bmp_load = filled(8, 6, name == "left.jpg" ? kA : kB); };
    std::vector<std::string> inserted;
    hooks.list_insert = [&](int, const std::string& e) { inserted.push_back(e); };
    std::vector<std::string> list = {"[_] x.jpg", "[X] left.jpg", "[X] right.jpg", "[X] third.jpg"};
    EXPECT_EQ(Mountimagessidebyside1Click(ws, list, hooks), "SBS_leftg_rightg.bmp");
    EXPECT_EQ(list.front(), "[_] SBS_leftg_rightg.bmp");
    EXPECT_EQ(inserted, (std::vector<std::string>{"[_] SBS_leftg_rightg.bmp"}));
    const Image written = decodePictureFile((dir / "SBS_leftg_rightg.bmp").string());
    EXPECT_EQ(written.pixel(0, 0), kA);
    EXPECT_EQ(written.pixel(8, 0), kB);
    // A second mount lists nothing new; one marked file mounts nothing.
    Mountimagessidebyside1Click(ws, list, hooks);
    EXPECT_EQ(inserted.size(), 1u);
    std::vector<std::string> one = {"[X] left.jpg", "[_] right.jpg"};
    EXPECT_EQ(Mountimagessidebyside1Click(ws, one, hooks), "");
    fs::remove_all(dir);
}
