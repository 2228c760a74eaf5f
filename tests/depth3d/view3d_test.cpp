// The 3D run: field rules, names, and whole runs over a small stack written into a folder of
// the test's own, one per layout, stepwise and stopped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>

#include "app/io/image_decoder.h"
#include "depth3d/stereo.h"
#include "depth3d/view3d.h"
#include "engine/errors.h"
#include "engine/fieldtext.h"
#include "support/pictures.h"

using namespace veltran;
namespace fs = std::filesystem;

TEST(View3DFields, AnglesAreNormalisedOnceAndWrittenWithThreeDigits)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"400", "040"}, {"-30", "330"}, {"725", "365"}, {"0", "0"}, {"359", "359"},
                 {"360", "000"}, {"365.5", "005.5"}, {"-400", "00-40"}};
    // Each case puts one text in x and z and leaves y at its default. A value outside 0 to 359 is
    // moved by a single 360 only (725 gives 365, not 5) and written with three digits, while 0 and
    // 359 keep their text as typed.
    for (const Case& c : cases) {
        View3DSettings s;
        s.x = c.in;
        s.z = c.in;
        checknumbers(s, false);
        EXPECT_EQ(s.x, c.out) << c.in;
        EXPECT_EQ(s.z, c.out) << c.in;
        EXPECT_EQ(s.y, "0");
    }
    View3DSettings s;
    s.y = "370,5";
    // With the comma flag set, "370,5" keeps its comma: 370.5 − 360 = 10.5, written 010,5.
    checknumbers(s, true);
    EXPECT_EQ(s.y, "010,5");
    s.x = "east";
    EXPECT_THROW(checknumbers(s, false), UserError);
}

TEST(View3DFields, NumberTextAndFloatText)
{
    // numbertext rewrites the decimal sign to the chosen one, gives 0 for empty or non-number
    // text, and leaves " -7 " with its spaces.
    EXPECT_EQ(numbertext("1,5", false), "1.5");
    EXPECT_EQ(numbertext("1.5", true), "1,5");
    EXPECT_EQ(numbertext("abc", false), "0");
    EXPECT_EQ(numbertext("", false), "0");
    EXPECT_EQ(numbertext(" -7 ", false), " -7 ");
    // floattext writes the shortest form, so 0.1 + 0.2 comes out as 0.3; large values take an E
    // exponent, and minus zero is written 0. floatvalue accepts an exponent and throws UserError
    // on two points or on nan.
    EXPECT_EQ(floattext(1.5L, false), "1.5");
    EXPECT_EQ(floattext(-1.5L, true), "-1,5");
    EXPECT_EQ(floattext(0.1L + 0.2L, false), "0.3");
    EXPECT_EQ(floattext(1e20L, false), "1E20");
    EXPECT_EQ(floattext(-0.0L, false), "0");
    EXPECT_EQ(floatvalue("2e1", false), 20);
    EXPECT_THROW(floatvalue("1.2.3", false), UserError);
    EXPECT_THROW(floatvalue("nan", false), UserError);
}

TEST(View3DFields, ViewNamesRecordTheSettings)
{
    // Default settings give zax40, pd1 and vie3, followed by the three angles. Distance 5 adds
    // dst5 and perspective 50 adds per50 after zax40. The second argument is the y angle, and the
    // third is the round number, which appears with three digits only when stepwise is set.
    View3DSettings s;
    s.stereo = false;
    EXPECT_EQ(viewfilename(s, 0, 0, ".jpg", false), "zax40_pd1_vie3_x0_y0_z0.jpg");
    s.distance = "5";
    s.perspective = "50";
    EXPECT_EQ(viewfilename(s, -1.5L, 0, ".bmp", false), "zax40_per50_pd1_vie3_dst5_x0_y-1.5_z0.bmp");
    s = View3DSettings{};
    s.stepwise = true;
    EXPECT_EQ(viewfilename(s, 3, 12, ".png", false), "zax40_pd1_vie3_012_x0_y3_z0.png");
    // Without a chosen format the name ends in .jpg, so "_y1.5" is never cut as an extension.
    EXPECT_EQ(viewfilename(View3DSettings{}, 1.5L, 0, "asis", false), "zax40_pd1_vie3_x0_y1.5_z0.jpg");
    // contrastlimit keeps three times the value in eight bits, so 1 gives 3.
    EXPECT_EQ(contrastlimit("1"), 3);
    EXPECT_EQ(contrastlimit("90"), 14);  // 270, low eight bits
}

namespace {

// Runs BnGo3DClick end to end on a 50 × 40 stack in a fresh folder. The folder name holds the
// process id and a counter, so parallel test processes and successive tests in one process never
// share files.
class View3DRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        folder_ = fs::temp_directory_path() / ("veltran-3d-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // remove_all comes first, to drop whatever an earlier process with the same id left
        // behind.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ws.current_folder = folder_.string() + "/";
        ws.output_format = ".bmp";
        // A fixed seed keeps the random result picture the same in every run.
        std::mt19937 rng(9);
        ws.bmp_result = Image(W, H);
        ws.bmp_depthindex = Image(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                ws.bmp_result.setPixel(x, y, {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())});
                // A raised square in the middle, reliable; the rest far and partly unreliable.
                const bool inner = x > 15 && x < 35 && y > 12 && y < 28;
                ws.bmp_depthindex.setPixel(x, y, {std::uint8_t(inner ? 80 : x % 3), 0, std::uint8_t(inner ? 20 : 200)});
            }
        ws.bmp_background = veltran::testing::filled(W, H, {10, 20, 30});
        ws.result_ready = ws.depthmap_ready = true;
        // Counts of 5 let every layout run; the refusal test lowers marked_count itself.
        ws.stacked_count = 5;
        ws.marked_count = 5;
        list = {"[X] a.jpg", "[X] b.jpg"};
    }
    void TearDown() override { fs::remove_all(folder_); }

    Image read(const std::string& name) const { return decodePictureFile(ws.current_folder + name); }
    // One run with the fixture's settings, list and hooks. list is changed in place, with the
    // newest entry first.
    View3DOutcome run() { return BnGo3DClick(ws, set, list, hooks); }

    static constexpr int W = 50, H = 40;
    fs::path folder_;
    Workspace ws;
    View3DSettings set;
    View3DHooks hooks;
    std::vector<std::string> list;
};

}  // namespace

TEST_F(View3DRun, RefusesWithoutAStack)
{
    ws.depthmap_ready = false;
    // Without the depth map, the run returns ran false and kNoStack.
    View3DOutcome out = run();
    EXPECT_FALSE(out.ran);
    EXPECT_EQ(out.message, kNoStack);
    set.hologram = true;
    ws.marked_count = 1;
    // With hologram set and one marked picture, the marked-count check answers first, even though
    // the depth map is still missing.
    EXPECT_EQ(run().message, kMissingMarked);
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(View3DRun, EveryLayoutWritesItsPictureUnderItsName)
{
    // Each layout writes its file under vn plus a layout code before the shared tail. Side-by-side
    // layouts double or triple the width, while anaglyph, on-top, interlaced and four-panel
    // pictures keep 50 × 40. Separate writes two files, each named by its eye's angle.
    const std::string tail = "zax40_pd1_vie3_x0_y0_z0.bmp";
    struct Case {
        StereoLayout layout;
        bool onTop, interlaced;
        std::vector<std::string> names;  // list order afterwards (newest first)
        int width, height;
    } cases[] = {
        {StereoLayout::Anaglyph, false, false, {"vnrecy_" + tail}, W, H},
        {StereoLayout::RL, false, false, {"vnRL_" + tail}, 2 * W, H},
        {StereoLayout::LR, false, false, {"vnLR_" + tail}, 2 * W, H},
        {StereoLayout::RL, true, false, {"vnRoL_" + tail}, W, H},
        {StereoLayout::LR, true, false, {"vnLoR_" + tail}, W, H},
        {StereoLayout::RL, true, true, {"vnRiL_" + tail}, W, H},
        {StereoLayout::LR, true, true, {"vnLiR_" + tail}, W, H},
        {StereoLayout::RLR, false, false, {"vnRLR_" + tail}, 3 * W, H},
        {StereoLayout::LRL, false, false, {"vnLRL_" + tail}, 3 * W, H},
        {StereoLayout::Panel4, false, false, {"vnRLLR_" + tail}, W, H},
        {StereoLayout::Separate, false, false,
         {"vnzax40_pd1_vie3_x0_y1.5_z0.bmp", "vnzax40_pd1_vie3_x0_y-1.5_z0.bmp"}, W, H},
    };
    for (const Case& c : cases) {
        // list is reset for each case, so the new names start at index 0 and a.jpg stays last.
        list = {"[X] a.jpg"};
        set.layout = c.layout;
        set.on_top = c.onTop;
        set.interlaced = c.interlaced;
        const View3DOutcome out = run();
        ASSERT_TRUE(out.ran);
        ASSERT_EQ(list.size(), c.names.size() + 1);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(list[i], "[_] " + c.names[i]);
            const Image pic = read(c.names[i]);
            EXPECT_EQ(pic.width(), c.width) << c.names[i];
            EXPECT_EQ(pic.height(), c.height) << c.names[i];
        }
    }
    // Each eye's file carries its own angle: the right view (angle −1.5) under the −1.5 name.
    EXPECT_EQ(read("vnzax40_pd1_vie3_x0_y-1.5_z0.bmp"), ws.bmp_view_right);
    EXPECT_EQ(read("vnzax40_pd1_vie3_x0_y1.5_z0.bmp"), ws.bmp_view_left);
    Image anaglyph;
    // The anaglyph file comes from the first case but is compared with a mix of the last run's
    // views. This matches as long as every run renders the same views from the same stack and
    // settings.
    mixviews(anaglyphmatrix(ws.anaglyph_mode), ws.bmp_view_left, ws.bmp_view_right, anaglyph);
    EXPECT_EQ(read("vnrecy_" + tail), anaglyph);
}

TEST_F(View3DRun, RockingGifAlternatesTheViewsAndLeavesNoViewFiles)
{
    set.layout = StereoLayout::Rocking;
    set.viewing_angle = "30";  // views far enough apart to tell them
    list = {"[X] a.jpg", "[_] b.jpg", "[X] c.jpg"};
    std::vector<std::string> played;
    // The delay hook's value reaches play_animation unchanged, together with the full path of the
    // GIF.
    hooks.gif_delay = [] { return 7; };
    hooks.play_animation = [&played](const std::string& path, int delay) {
        played.push_back(path + " " + std::to_string(delay));
    };
    // The name carries the right view's angle, half of 30 negated: y-15.
    const std::string gif = "vnzax40_pd1_vie30_x0_y-15_z0.gif";
    const View3DOutcome out = run();
    EXPECT_EQ(out.saved, std::vector<std::string>{gif});
    EXPECT_EQ(list, (std::vector<std::string>{"[_] " + gif, "[X] a.jpg", "[_] b.jpg", "[X] c.jpg"}));
    EXPECT_EQ(played, std::vector<std::string>{ws.current_folder + gif + " 7"});
    std::vector<std::string> files;
    // No view file remains in the folder; only the GIF does.
    for (const auto& e : fs::directory_iterator(folder_)) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{gif});
    // First frame the left view, as the list holds the left view's file first.
    const Image first = read(gif);
    EXPECT_EQ(first.width(), W);
    // Sums the absolute blue, green and red differences between the first frame and a view over
    // all 50 × 40 pixels.
    auto difference = [&first](const Image& view) {
        long sum = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const auto p = first.pixel(x, y), q = view.pixel(x, y);
                sum += std::abs(p.b - q.b) + std::abs(p.g - q.g) + std::abs(p.r - q.r);
            }
        return sum;
    };
    // The first frame must be less than half as far from the left view as from the right view.
    EXPECT_LT(difference(ws.bmp_view_left), difference(ws.bmp_view_right) / 2);
    // A second run under the same name writes the file again and lists it once.
    run();
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(View3DRun, MonoViewIsSavedListedAndTheDepthIndexRestored)
{
    // A copy is taken before the run, because the run is expected to restore the depth index
    // afterwards.
    const Image depth = ws.bmp_depthindex;
    set.stereo = false;
    set.distance = "5";
    std::string caption;
    // show_result receives the picture and its caption; only the caption is kept.
    hooks.show_result = [&](const Image&, const std::string& c) { caption = c; };
    const View3DOutcome out = run();
    const std::string name = "vnzax40_pd1_vie3_dst5_x0_y0_z0.bmp";
    ASSERT_EQ(out.saved, std::vector<std::string>{name});
    EXPECT_EQ(list.front(), "[_] " + name);
    EXPECT_EQ(caption, "VELTRAN: " + name);
    EXPECT_EQ(ws.bmp_depthindex, depth);
    // A second run of the same settings writes the same file and lists it once.
    run();
    EXPECT_EQ(std::count(list.begin(), list.end(), "[_] " + name), 1);
    // A field that is not a number ends the run, and the depth index is still the stack's.
    set.seam = "wide";
    // Unlike the dialog, BnGo3DClick lets the conversion error escape as UserError.
    EXPECT_THROW(run(), UserError);
    EXPECT_EQ(ws.bmp_depthindex, depth);
}

TEST_F(View3DRun, StepwiseRunMakesOneViewPerStepAndStopsWhenAsked)
{
    // With the default repeats of 6 there are seven rounds, y runs from 0 to 30 in steps of 5, and
    // set.y is left at the last angle.
    set.stereo = false;
    set.stepwise = true;
    set.step = "5";
    View3DOutcome out = run();
    EXPECT_EQ(out.rounds, 7);
    EXPECT_EQ(set.y, "30");
    ASSERT_EQ(out.saved.size(), 7u);
    EXPECT_EQ(out.saved.front(), "vnzax40_pd1_vie3_000_x0_y0_z0.bmp");
    EXPECT_EQ(out.saved.back(), "vnzax40_pd1_vie3_006_x0_y30_z0.bmp");

    set.y = "350";
    // Three repeats give four rounds, numbered 000 to 003.
    set.repeats = "3";
    out = run();
    // 350, 355, then 360 wraps to "000", then 5.
    EXPECT_EQ(out.saved[2], "vnzax40_pd1_vie3_002_x0_y0_z0.bmp");
    EXPECT_EQ(out.saved.back(), "vnzax40_pd1_vie3_003_x0_y5_z0.bmp");
    EXPECT_EQ(set.y, "5");

    set.repeats = "0";
    // A repeat count of 0 still makes one round.
    EXPECT_EQ(run().rounds, 1);

    set.repeats = "6";
    int rounds = 0;
    // round_done is called after each round; asking to stop during the second round ends the run
    // there with stopped set.
    hooks.round_done = [&] {
        if (++rounds == 2) ws.stop_requested = true;
    };
    out = run();
    EXPECT_EQ(out.rounds, 2);
    EXPECT_TRUE(out.stopped);
}
