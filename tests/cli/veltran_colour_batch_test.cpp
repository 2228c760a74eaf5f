// The headless programs' colour-based stacking, depth options and veltran-batch: exit codes,
// one-line reasons, the files written, and that they are the in-process run's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/io/imagefiles.h"
#include "cli/cli_support.h"
#include "depth3d/depth_utilities.h"
#include "engine/colour_stacking.h"
#include "engine/intermediate.h"
#include "engine/sample_series.h"

namespace fs = std::filesystem;
using namespace veltran;
using veltran::testing::CliResult;
using veltran::testing::CliTest;

namespace {

class Headless : public CliTest {
protected:
    // Three sample frames in the test folder, returned as arguments.
    std::string sample()
    {
        // --make-sample writes three 64 × 48 frames into the test folder; the returned string
        // holds their paths, each quoted after a space.
        const CliResult r = run("--make-sample '" + dir_.string() + "' --frames 3 --size 64x48");
        EXPECT_EQ(r.code, 0) << r.err;
        std::string files;
        for (int i = 0; i < 3; ++i) files += " '" + path(sampleframename(i)) + "'";
        return files;
    }
    // The in-process colour run over the sample frames, read as the program reads them.
    Workspace colourRun(std::uint32_t target)
    {
        Workspace ws;
        // Frame names are given without a folder, so current_folder ends in a slash.
        ws.current_folder = dir_.string() + "/";
        ws.output_format = ".bmp";
        ws.target_colour = target;
        std::vector<std::string> list;
        // Each entry is a frame name behind the "[X] " prefix, the form of the list the in-process
        // run reads.
        for (int i = 0; i < 3; ++i) list.push_back("[X] " + sampleframename(i));
        StackHooks hooks;
        hooks.load = [](Workspace& w, const std::string& name) { loadimage(w, name); };
        // save only records the name, so the in-process run writes nothing and cannot overwrite
        // the files the program wrote.
        hooks.save = [](Workspace& w, const Image&, const std::string& name) { w.last_saved_name = name; };
        // The run leaves its results in the workspace; bmp_result, bmp_depthindex, bmp_depthmap
        // and depth_colours are compared below.
        BnColorStartClick(ws, list, hooks);
        return ws;
    }
};

}  // namespace

TEST_F(Headless, StackOptionsOfTheMethodsAreChecked)
{
    struct {
        const char* args;
        const char* err;
    } cases[] = {
        {"--method colour a.jpg b.jpg", "--method colour needs --target R,G,B"},
        {"--method grey a.jpg b.jpg", "--method is focus, colour or average, not \"grey\""},
        {"--method colour --target 1,2 a.jpg", "--target colour needs three numbers: colour:R,G,B"},
        {"--method colour --target 1,2,256 a.jpg", "--target colour needs a whole number from 0 to 255, not \"256\""},
        {"--method colour --target 1,2,3 --noise 3 a.jpg b.jpg", "--noise goes with --method focus"},
        {"--method colour --target 1,2,3 --align 1x a.jpg b.jpg", "--align goes with --method focus"},
        {"--target 1,2,3 a.jpg b.jpg", "--target and --strip go with --method colour"},
        {"--strip a.jpg b.jpg", "--target and --strip go with --method colour"},
        {"--align-only --flip-depth a.jpg b.jpg", "--flip-depth and --depth-grey need a stack"},
        {"--method colour --target 1,2,3", "no files to stack (see --help)"},
    };
    // Every stacking usage mistake exits with 2 and prints exactly one line: the program's name, a
    // colon and the reason.
    for (auto c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err, std::string("veltran-stack: ") + c.err + "\n") << c.args;
    }
    // The help text has to list the method choices.
    EXPECT_NE(run("--help").out.find("--method focus|colour"), std::string::npos);
}

TEST_F(Headless, ColourStackIsTheInProcessRunAndFeedsDepthOptionsAnd3DViews)
{
    const std::string files = sample();
    // Result names carry the target colour; with --depth-grey the grey bitmap is printed last.
    const CliResult r = run("--method colour --target 200,120,40 --format bmp --depthmap --depth-grey --flip-depth" + files);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, path("vncol_r200_g120_b40.bmp") + "\n" + path("vnmap_r200_g120_b40.bmp") + "\n" +
                         path("depthmap_grey.bmp") + "\n");
    // Progress goes to stderr, so stdout keeps only the written paths.
    EXPECT_NE(r.err.find("Colour stacking 3/3"), std::string::npos);

    // The target packs red in the low byte: 200 + 120 × 256 + 40 × 65536 = 2652360.
    Workspace ws = colourRun(200 | 120 << 8 | 40 << 16);
    EXPECT_EQ(decodePictureFile(path("vncol_r200_g120_b40.bmp")), ws.bmp_result);
    // Flipped before saving: the grey bitmap holds 255 − (255 − code), the map the new colours.
    const Image grey = decodePictureFile(path("depthmap_grey.bmp"));
    // Every ninth column of every seventh row is sampled, comparing only the red channel with the
    // index as the in-process run left it.
    for (int y = 0; y < 48; y += 7)
        for (int x = 0; x < 64; x += 9) ASSERT_EQ(grey.pixel(x, y).r, ws.bmp_depthindex.pixel(x, y).r) << x << "," << y;
    // Comes after the grey check so that check sees the unflipped index; the program's saved map
    // is the flipped one.
    flipdepth(ws.bmp_depthindex, ws.bmp_depthmap, ws.depth_colours);
    EXPECT_EQ(decodePictureFile(path("vnmap_r200_g120_b40.bmp")), ws.bmp_depthmap);

    // The 3D views take the colour stack as they take a focus stack; one file is enough.
    const CliResult v = run("--method colour --target 200,120,40 --strip --view3d --layout rl '" +
                            path(sampleframename(1)) + "'");
    // A single frame is accepted for the 3D view; without --format both the stack and the view are
    // .jpg.
    ASSERT_EQ(v.code, 0) << v.err;
    EXPECT_EQ(v.out, path("vncol_r200_g120_b40.jpg") + "\n" + path("vnRL_zax40_pd1_vie3_x0_y0_z0.jpg") + "\n");
}

TEST_F(Headless, BatchUsageExitsTwoWithOneLineReason)
{
    struct {
        const char* args;
        const char* err;
    } cases[] = {
        {"", "no operation given (see --help)"},
        {"mean a.jpg b.jpg", "unknown operation mean; the operations are intermediate, enhance, add-first, background, "
                             "white-balance, divide-first, brightness, mpo-join, mpo-split, gif, crop, frame, scale-bar, "
                             "text, side-by-side and merge (see --help)"},
        {"intermediate a.jpg", "intermediate images need at least two files"},
        {"intermediate --format tif a.jpg b.jpg", "--format is asis, bmp, jpg, png or gif, not \"tif\""},
        {"intermediate --bogus a.jpg b.jpg", "unknown option --bogus (see --help)"},
        {"intermediate a.jpg b.jpg --output-dir", "--output-dir needs a value"},
        {"--help=1", "--help takes no value"},
    };
    // The batch program follows the same rule: exit 2, one line prefixed with its own name, and
    // nothing on stdout.
    for (auto c : cases) {
        const CliResult r = batch(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err, std::string("veltran-batch: ") + c.err + "\n") << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    // rfind with position 0 can only match at the start, so this checks that the help begins with
    // the usage line.
    EXPECT_EQ(batch("--help").out.rfind("Usage: veltran-batch OPERATION [options] FILE1 FILE2 ...\n", 0), 0u);
    EXPECT_EQ(batch("--version").out, "veltran-batch 2022-07-15\n");
    // A missing source exits with 1, and the message names the full path given.
    const CliResult missing = batch("intermediate '" + path("none.jpg") + "' '" + path("b.jpg") + "'");
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "veltran-batch: " + path("none.jpg") + " does not exist.\n");
}

TEST_F(Headless, BatchIntermediateWritesBesideTheSourcesAndNeverOverwrites)
{
    // Three frames give two intermediates, one between each neighbouring pair, named after the
    // earlier frame with an "i".
    const std::string files = sample();
    const CliResult r = batch("intermediate --format png" + files);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, path("sample_01i.png") + "\n" + path("sample_02i.png") + "\n");
    EXPECT_NE(r.err.find("Inserting 2/3"), std::string::npos);
    const Image a = decodePictureFile(path(sampleframename(0))), b = decodePictureFile(path(sampleframename(1)));
    // Only the first intermediate is compared, against the in-process blend of frames 0 and 1.
    EXPECT_EQ(decodePictureFile(path("sample_01i.png")), intermediateframe(a, b));

    // Again: the new names get another "i"; into another folder they are written there.
    EXPECT_EQ(batch("intermediate --format png" + files).out, path("sample_01ii.png") + "\n" + path("sample_02ii.png") + "\n");
    fs::create_directories(dir_ / "out");
    // Without --format the copies written into out are JPEG files.
    EXPECT_EQ(batch("intermediate --output-dir '" + path("out") + "'" + files).out,
              path("out/sample_01i.jpg") + "\n" + path("out/sample_02i.jpg") + "\n");

    // A frame of another size is refused before anything is written.
    writeFileAtomically(path("big.jpg"), encodeJpeg(Image(80, 48)));
    // Counting the folder's entries before and after shows the refused run wrote nothing.
    const auto before = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
    const CliResult big = batch("intermediate '" + path(sampleframename(0)) + "' '" + path("big.jpg") + "'");
    EXPECT_EQ(big.code, 1);
    // 80 against 64 columns; the message names only the file, not its folder.
    EXPECT_EQ(big.err, "veltran-batch: big.jpg is 80 × 48 but the first frame is 64 × 48.\n");
    EXPECT_EQ(big.out, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), before);
}
