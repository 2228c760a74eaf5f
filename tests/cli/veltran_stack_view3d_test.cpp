// veltran-stack --view3d: the 3D dialog's Go on the stack just made, through the same run as
// the dialog, with the options' mistakes refused in one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/io/image_decoder.h"
#include "app/io/imagefiles.h"
#include "cli/cli_support.h"
#include "depth3d/view3d.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"

namespace fs = std::filesystem;
using namespace veltran;
using veltran::testing::CliResult;
using veltran::testing::CliTest;

namespace {

// Fixture making 96 × 72 samples for the 3D view runs.
class VeltranStack3D : public CliTest {
protected:
    std::string sample(int frames)
    {
        const CliResult r = run("--make-sample '" + dir_.string() + "' --frames " + std::to_string(frames) + " --size 96x72");
        EXPECT_EQ(r.code, 0) << r.err;
        std::string files;
        for (int i = 0; i < frames; ++i) files += " '" + (dir_ / sampleframename(i)).string() + "'";
        return files;
    }
};

}  // namespace

// Every mistake exits 2. Only part of each message is matched, because some lines go on, such as
// the list of layouts.
TEST_F(VeltranStack3D, OptionMistakesExitTwo)
{
    struct {
        const char* args;
        const char* err;
    } cases[] = {
        {"--angles 1,2 a.jpg b.jpg", "--angles needs three angles: X,Y,Z"},
        {"--view3d --angles 1,x,3 a.jpg b.jpg", "--angles needs a number, not \"x\""},
        {"--mono a.jpg b.jpg", "the 3D view options go with --view3d"},
        {"--view3d --layout sbs a.jpg b.jpg", "--layout is anaglyph, rl, lr,"},
        {"--view3d --anaglyph green a.jpg b.jpg", "--anaglyph is full, half, dubois or optimised, not \"green\""},
        {"--view3d --stepwise w:1:6 a.jpg b.jpg", "--stepwise needs AXIS:STEP:REPEATS"},
        {"--view3d --view-background colour:1,2 a.jpg b.jpg", "--view-background colour needs three numbers"},
        {"--view3d --align-only a.jpg b.jpg", "--view3d needs a stack to work on"},
        {"--view3d --hologram soft a.jpg b.jpg", "--hologram is sharp or colour:R,G,B, not \"soft\""},
        {"--view3d --relief 1,2 a.jpg b.jpg", "--relief takes DENSITY,INTENSITY,OVERLAY"},
        {"--export-layers a.jpg b.jpg", "the 3D view options go with --view3d"},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The help text covers --view3d.
    EXPECT_NE(run("--help").out.find("--view3d"), std::string::npos);
}

// stdout lists the stack first, then each view in the order it was written. The views are deleted
// after each case, so a later case cannot pass on an earlier case's file.
TEST_F(VeltranStack3D, WritesTheViewsUnderTheDialogsNames)
{
    const std::string files = sample(3);
    struct {
        std::string args;
        std::vector<std::string> views;
    } cases[] = {
        {"--view3d", {"vnrecy_zax40_pd1_vie3_x0_y0_z0.bmp"}},
        {"--view3d --mono --distance 5 --perspective 50 --zaxis 60",
         {"vnzax60_per50_pd1_vie3_dst5_x0_y0_z0.bmp"}},
        {"--view3d --layout rlr --angles 10,400,-30 --viewing-angle 4",
         {"vnRLR_zax40_pd1_vie4_x10_y400_z330.bmp"}},  // the pair's angle as typed
        {"--view3d --layout separate --seam 2", {"vnzax40_pd2_vie3_x0_y-1.5_z0.bmp", "vnzax40_pd2_vie3_x0_y1.5_z0.bmp"}},
        {"--view3d --layout rocking", {"vnzax40_pd1_vie3_x0_y-1.5_z0.gif"}},
        {"--view3d --mono --stepwise x:1.5:2",
         {"vnzax40_pd1_vie3_000_x0_y0_z0.bmp", "vnzax40_pd1_vie3_001_x1.5_y0_z0.bmp", "vnzax40_pd1_vie3_002_x3_y0_z0.bmp"}},
        {"--view3d --mono --stepwise y:5:0", {"vnzax40_pd1_vie3_x0_y0_z0.bmp"}},
        {"--view3d --mono --relief 0,80,100", {"vnzax40_pd1_vie3_x0_y0_z0.bmp"}},
        {"--view3d --mono --hologram sharp --filter-radius 1 --export-layers",
         {"layer_002.bmp", "layer_001.bmp", "layer_000.bmp", "vnholo_zax40_vie3_rad1_min10_x0_y0_z0.bmp"}},
        {"--view3d --layout lr --hologram colour:200,40,40 --tolerance 30",
         {"vnLR_holo_zax40_vie3_rad2_min10_x0_y0_z0.bmp"}},
    };
    for (const auto& c : cases) {
        const CliResult r = run("--format bmp " + c.args + files);
        ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
        std::string expected = path("vnstkd_sup1.bmp") + "\n";
        for (const auto& v : c.views) expected += path(v) + "\n";
        EXPECT_EQ(r.out, expected) << c.args;
        for (const auto& v : c.views) {
            EXPECT_TRUE(fs::exists(path(v))) << v;
            fs::remove(path(v));
        }
    }
}

// The same view made through the dialog's run must give the same pixels as the program's file.
TEST_F(VeltranStack3D, GivesTheSameBytesAsTheDialogsRun)
{
    const std::string files = sample(4);
    const CliResult r =
        run("--format bmp --noise 2 --view3d --angles 12,7,3 --perspective 30 --anaglyph dubois --view-background mean-mid" +
            files);
    ASSERT_EQ(r.code, 0) << r.err;

    // The desktop program's run: a full stack kept for display, then Go in the 3D dialog.
    Workspace ws;
    ws.current_folder = dir_.string() + "/";
    ws.output_format = ".bmp";
    ws.stacking.noise = "2";
    // Matches --anaglyph dubois on the command line.
    ws.anaglyph_mode = AnaglyphMode::Dubois;
    std::vector<std::string> list;
    for (int i = 0; i < 4; ++i) list.push_back("[X] " + sampleframename(i));
    StackHooks hooks;
    hooks.load = [](Workspace& w, const std::string& name) { loadimage(w, name); };
    hooks.save = [](Workspace& w, const Image&, const std::string& name) { w.last_saved_name = name; };
    BnGoStackClick(ws, list, hooks);
    View3DSettings view;
    // The angles and perspective are set as strings, as the dialog's fields hold them.
    view.x = "12";
    view.y = "7";
    view.z = "3";
    view.perspective = "30";
    view.sink_low_contrast = false;
    // The dialog writes into its own folder, so its file can keep the same name as the program's
    // and both can be compared.
    ws.current_folder = (dir_ / "inprocess").string() + "/";
    fs::create_directories(dir_ / "inprocess");
    const View3DOutcome out = BnGo3DClick(ws, view, list, View3DHooks{});
    ASSERT_EQ(out.saved.size(), 1u);
    // out.saved holds names only; the same name is looked up in both folders.
    EXPECT_EQ(decodePictureFile(path(out.saved[0])), decodePictureFile(path("inprocess/" + out.saved[0])));
}
