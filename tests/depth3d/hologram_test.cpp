// Relief shading and hologram stacking: the relief's parts at their extreme settings, the
// contrast of a flat area, the levels a hologram visits in both directions with their layer
// files, and the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>

#include "app/io/image_decoder.h"
#include "depth3d/hologram.h"
#include "depth3d/relief.h"
#include "depth3d/view3d.h"
#include "engine/errors.h"
#include "engine/pixgraph.h"
#include "support/pictures.h"

using namespace veltran;
using veltran::testing::filled;
namespace fs = std::filesystem;

namespace {

Image noisy(int w, int h, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (std::size_t i = 0; i < img.rowBytes(); ++i) img.row(y)[i] = std::uint8_t(rng());
    return img;
}

}  // namespace

TEST(Relief, DotsOverlayAndTheGreyOfTheDepthMap)
{
    Image depth(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) depth.setPixel(x, y, {0, std::uint8_t(x * 8), 0});
    const Image result = noisy(30, 20, 1);

    // No dots and no structure: the depth map's green as grey, its dark half stretched.
    ReliefSettings none{0, 80, 0};
    ReliefRandom random;
    Image plain = result;
    relief(plain, depth, none, random);
    Image expected(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) expected.setPixel(x, y, {std::uint8_t(x * 8), std::uint8_t(x * 8), std::uint8_t(x * 8)});
    tonestretch(expected, expected, 50, 2);
    EXPECT_EQ(plain, expected);

    // Every pixel inside gets a dot: on this slope rising to the right the shadow lightens.
    Image dotted = result;
    relief(dotted, depth, ReliefSettings{100, 100, 0}, random);
    int changed = 0;
    for (int y = 3; y <= 16; ++y)
        for (int x = 3; x <= 26; ++x) changed += dotted.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(changed, 14 * 24);
    EXPECT_EQ(dotted.pixel(2, 10), expected.pixel(2, 10));

    // Structure 100 %: the result's grey, except row 0 and the last two bytes of each row.
    Image a = filled(30, 20, {10, 10, 10});
    blendgrey(a, filled(30, 20, {50, 50, 50}), 0.95L);  // within 0.1 of 1: unchanged
    EXPECT_EQ(a, filled(30, 20, {10, 10, 10}));
    blendgrey(a, filled(30, 20, {50, 50, 50}), 0.0L);
    EXPECT_EQ(a.pixel(5, 0), (Image::Bgr{10, 10, 10}));
    EXPECT_EQ(a.pixel(5, 1), (Image::Bgr{50, 50, 50}));
    EXPECT_EQ(a.pixel(29, 1), (Image::Bgr{50, 10, 10}));
}

TEST(Hologram, ContrastOfAFlatAreaAndLayerNames)
{
    const Image flat = filled(20, 20, {0, 0, 0});
    Image plane(20, 20, PixelFormat::Grey8);
    plane.fillBytes(90);
    const SqrtTable roots = buildSqrtTable();
    EXPECT_EQ(holocontrast(plane, 10, 10, 2, roots), 0);  // round(√0.1)
    EXPECT_EQ(layername(7), "layer_007.bmp");
    EXPECT_EQ(layername(42), "layer_042.bmp");
    EXPECT_EQ(layername(123), "layer_123.bmp");
    Image mask;
    holomask(flat, HologramSettings{}, roots, mask);
    EXPECT_EQ(mask.width(), 20);
    EXPECT_TRUE(mask.isGrey());
}

namespace {

class HologramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        folder_ = fs::temp_directory_path() / ("veltran-holo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder_);
        ws.current_folder = folder_.string() + "/";
        ws.output_format = ".bmp";
        hooks.read_frame = [this](const std::string& name) {
            const auto it = frames.find(name);
            if (it == frames.end()) throw UnreadableFile(name, "the file is truncated");
            return it->second;
        };
        set.hologram = true;
        set.stereo = false;
        set.export_layers = true;
    }
    void TearDown() override { fs::remove_all(folder_); }

    void series(int n, int w = 48, int h = 40)
    {
        list.clear();
        for (int i = 0; i < n; ++i) {
            const std::string name = "f" + std::to_string(i) + ".jpg";
            frames[name] = noisy(w, h, std::uint32_t(10 + i));
            list.push_back("[X] " + name);
        }
        ws.marked_count = std::uint16_t(n);
    }
    std::vector<std::string> layersOnDisk() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder_))
            if (e.path().filename().string().rfind("layer_", 0) == 0) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path folder_;
    Workspace ws;
    View3DSettings set;
    View3DHooks hooks;
    std::map<std::string, Image> frames;
    std::vector<std::string> list;
};

}  // namespace

TEST_F(HologramRun, BothDirectionsVisitEveryLevelOnceWithoutAStack)
{
    series(2);
    set.x = "180";  // seen from behind: forward through the list
    View3DOutcome out = BnGo3DClick(ws, set, list, hooks);
    ASSERT_TRUE(out.ran);
    EXPECT_EQ(out.layers, (std::vector<std::string>{"layer_000.bmp", "layer_001.bmp"}));
    ASSERT_EQ(out.saved.size(), 1u);
    EXPECT_EQ(out.saved[0].rfind("vnholo_zax40_vie3_rad2_min10_x180_y0_z0", 0), 0u);

    fs::remove_all(folder_);
    fs::create_directories(folder_);
    series(12);
    set.x = "0";  // from the front: backward, and level 0 is projected too
    out = BnGo3DClick(ws, set, list, hooks);
    std::vector<std::string> want;
    for (int i = 11; i >= 0; --i) want.push_back(layername(i));
    EXPECT_EQ(out.layers, want);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(layersOnDisk(), want);
    const Image layer = decodePictureFile(ws.current_folder + "layer_005.bmp");
    EXPECT_EQ(layer.width(), 48);
}

TEST_F(HologramRun, RefusalsAndLeftOutFiles)
{
    series(1);
    EXPECT_EQ(BnGo3DClick(ws, set, list, hooks).message, kMissingMarked);

    series(3);
    frames["f1.jpg"] = noisy(50, 40, 3);
    EXPECT_THROW(
        {
            try {
                BnGo3DClick(ws, set, list, hooks);
            } catch (const UserError& e) {
                EXPECT_STREQ(e.what(), "f1.jpg is 50 × 40 but the first frame is 48 × 40.");
                throw;
            }
        },
        UserError);
    EXPECT_TRUE(layersOnDisk().empty());

    series(3);
    frames.erase("f2.jpg");
    set.filter_radius = "0";  // counts as 1
    const View3DOutcome out = BnGo3DClick(ws, set, list, hooks);
    ASSERT_EQ(out.left_out.size(), 1u);
    EXPECT_EQ(out.left_out[0].name, "f2.jpg");
    EXPECT_EQ(out.leftOutMessage(), "f2.jpg (the file is truncated) could not be read and was left out of the hologram.");
    EXPECT_EQ(out.layers.size(), 2u);
}
