// The built veltran-stack program: exit codes, messages, the files it writes, and that it
// gives the same result as the stacking run called in-process.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/io/imagefiles.h"
#include "engine/sample_series.h"
#include "engine/stacking.h"
#include "cli/cli_support.h"

namespace fs = std::filesystem;
using namespace veltran;
using veltran::testing::CliResult;
using veltran::testing::CliTest;
using veltran::testing::slurp;

namespace {

// Fixture for single-stack runs of the program on samples it makes itself.
class VeltranStack : public CliTest {
protected:
    // A small sample series in the test folder; returns the files in list order.
    std::string sample(int frames, const std::string& size = "64x48")
    {
        const CliResult r = run("--make-sample '" + dir_.string() + "' --frames " + std::to_string(frames) + " --size " + size);
        EXPECT_EQ(r.code, 0) << r.err;
        std::string files;
        // The returned string starts with a space and holds each frame's path in single quotes, in
        // sampleframename order, so it can be appended straight after the options.
        for (int i = 0; i < frames; ++i) files += " '" + (dir_ / sampleframename(i)).string() + "'";
        return files;
    }

};

}  // namespace

// Every usage mistake exits 2, writes one line to stderr and nothing to stdout; --help and
// --version exit 0.
TEST_F(VeltranStack, BadUsageExitsTwoWithOneLineReason)
{
    // a.jpg and b.jpg need not exist, because option mistakes are refused before any file is
    // opened. Both --name=value and --name value are parsed, so --patches=11 is range-checked and
    // --slow=1 is refused because --slow takes no value.
    struct { const char* args; const char* err; } cases[] = {
        {"", "veltran-stack: no files to stack (see --help)\n"},
        {"a.jpg", "veltran-stack: stacking needs at least two files\n"},
        {"--noise abc a.jpg b.jpg", "veltran-stack: --noise needs a whole number from 0 to 255, not \"abc\"\n"},
        {"--filter 14 a.jpg b.jpg", "veltran-stack: --filter needs a whole number from 1 to 13, not \"14\"\n"},
        {"--patches=11 a.jpg b.jpg", "veltran-stack: --patches needs a whole number from -10 to 10, not \"11\"\n"},
        {"--weighted 101 a.jpg b.jpg", "veltran-stack: --weighted needs a whole number from 0 to 100, not \"101\"\n"},
        {"--prefer-high 3 --prefer-low 3 a.jpg b.jpg", "veltran-stack: --prefer-high and --prefer-low exclude each other\n"},
        {"--background grey a.jpg b.jpg",
         "veltran-stack: --background is darkest, brightest, mean, mix, last or colour:R,G,B, not \"grey\"\n"},
        {"--background colour:1,2 a.jpg b.jpg", "veltran-stack: --background colour needs three numbers: colour:R,G,B\n"},
        {"--format tif a.jpg b.jpg", "veltran-stack: --format is asis, bmp, jpg, png or gif, not \"tif\"\n"},
        {"--bogus a.jpg b.jpg", "veltran-stack: unknown option --bogus (see --help)\n"},
        {"--slow=1 a.jpg b.jpg", "veltran-stack: --slow takes no value\n"},
        {"--threads 0 a.jpg b.jpg", "veltran-stack: --threads needs a whole number from 1 to 256, not \"0\"\n"},
        {"a.jpg b.jpg --prefix", "veltran-stack: --prefix needs a value\n"},
        {"--frames 4 a.jpg b.jpg", "veltran-stack: --frames, --size, --quality and --depth-truth go with --make-sample DIR\n"},
        {"--make-sample d a.jpg", "veltran-stack: --make-sample takes no picture files\n"},
    };
    for (auto c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    const CliResult help = run("--help");
    EXPECT_EQ(help.code, 0);
    // rfind with position 0 only matches at the start, so this checks that the help text begins
    // with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: veltran-stack [options] FILE1 FILE2 ...\n", 0), 0u);
    const CliResult version = run("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "veltran-stack 2022-07-15\n");
}

// A failure before writing exits 1, prints no path and leaves no result. A result with a file left
// out is written, exits 3 and prints its path.
TEST_F(VeltranStack, FailuresExitOneAndFilesLeftOutThreeWithAClearMessage)
{
    const std::string files = sample(3);
    // notes.jpg has a picture's name but no picture inside; small.jpg is a real JPEG of a
    // different size from the samples.
    std::ofstream(path("notes.jpg")) << "not a picture";
    writeFileAtomically(path("small.jpg"), encodeJpeg(Image(40, 30)));
    fs::create_directories(dir_ / "sub");

    struct { std::string args; std::string err; bool wrote; } cases[] = {
        {files + " '" + path("gone.jpg") + "'", "veltran-stack: " + path("gone.jpg") + " does not exist.\n", false},
        {files + " '" + path("sub") + "'", "veltran-stack: " + path("sub") + " is not a picture file.\n", false},
        {files + " '" + path("small.jpg") + "'", "veltran-stack: small.jpg is 40 × 30 but the first frame is 64 × 48.\n", false},
        {"--output-dir '" + path("nowhere") + "'" + files, "veltran-stack: The output folder " + path("nowhere") + "/ does not exist.\n", false},
        // The result is written, and the status tells scripts that a file is missing from it.
        {files + " '" + path("notes.jpg") + "'",
         "veltran-stack: notes.jpg could not be read (the file is not a JPEG picture) and was left out of the stack.\n", true},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.code, c.wrote ? 3 : 1) << c.args;
        // A substring search is used because stderr can hold progress text before the message.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out.empty(), !c.wrote) << r.out;
        // vnstkd_sup1.jpg is the default result name in the frames' folder. It is removed after
        // each case, so the next case's check starts clean.
        EXPECT_EQ(fs::exists(path("vnstkd_sup1.jpg")), c.wrote);
        fs::remove(path("vnstkd_sup1.jpg"));
    }
    // A folder that cannot take files.
    const CliResult r = run("--output-dir /proc" + files);
    EXPECT_EQ(r.code, 1);
    // The leading newline shows that the message starts a new line after the progress output.
    EXPECT_NE(r.err.find("\nveltran-stack: vnstkd_sup1.jpg could not be written into /proc/"), std::string::npos) << r.err;
    // A sample too large to make is refused before anything is allocated.
    const CliResult big = run("--make-sample '" + path("big") + "' --size 65535x65535");
    EXPECT_EQ(big.code, 1);
    EXPECT_EQ(big.err, "veltran-stack: A sample frame of 65535 × 65535 pixels cannot be made: the picture has 4295 "
                       "megapixels; the program handles at most 500 megapixels.\n");
}

TEST_F(VeltranStack, WritesTheProgramsNamesAndPrintsThePaths)
{
    const std::string files = sample(4);
    // Each option adds its tag to the name in a fixed order. --noise 2 gives _sup2, --patches -1
    // gives _pa-1, --prefer-high 30 gives _Hi30, --filter 7 gives _fil7, --background darkest
    // gives _bgdark, --weighted 20 gives _wav20 and --autoenhance gives _en. --format png sets the
    // extension.
    const CliResult r = run("--depthmap --format png --noise 2 --patches -1 --filter 7 --weighted 20 --background darkest "
                         "--prefer-high 30 --autoenhance" + files);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string name = "_sup2_pa-1_Hi30_fil7_bgdark_wav20_en.png";
    // The stack's path is printed before the depth map's.
    EXPECT_EQ(r.out, path("vnstkd" + name) + "\n" + path("vnmap" + name) + "\n");
    EXPECT_TRUE(fs::exists(path("vnstkd" + name)));
    EXPECT_TRUE(fs::exists(path("vnmap" + name)));
    EXPECT_NE(r.err.find("Stacking 4/4"), std::string::npos) << r.err;

    fs::create_directories(dir_ / "out");
    // --export-steps writes step_001 to step_004 into the output folder, and these are printed
    // first. --test4 then writes four stacks that differ only in their tag, named with the xy
    // prefix and the first frame's name.
    const CliResult t = run("--test4 --export-steps --original-name --prefix xy --output-dir '" + path("out") + "'" + files);
    EXPECT_EQ(t.code, 0) << t.err;
    std::string expected;
    for (const char* step : {"step_001.bmp", "step_002.bmp", "step_003.bmp", "step_004.bmp"}) expected += path("out/") + step + "\n";
    for (const char* tag : {"_fil9", "_fil5", "_sup6", "_sup1"}) expected += path("out/xy_sample_01stkd") + tag + ".jpg\n";
    EXPECT_EQ(t.out, expected);
}

// The same settings go through BnGoStackClick in this process, and the result must match the file
// the program wrote, pixel for pixel.
TEST_F(VeltranStack, GivesTheSameBytesAsTheRunInProcess)
{
    const std::string files = sample(5, "96x72");
    const CliResult r = run("--format bmp --noise 3 --patches 2 --weighted 30" + files);
    ASSERT_EQ(r.code, 0) << r.err;

    Workspace ws;
    // The folder ends with '/' because file names are appended to it directly.
    ws.current_folder = dir_.string() + "/";
    ws.output_format = ".bmp";
    ws.stacking.noise = "3";
    ws.stacking.patches = "2";
    ws.stacking.weighted_percent = 30;
    std::vector<std::string> list;
    // "[X] " marks a list entry as chosen for stacking.
    for (int i = 0; i < 5; ++i) list.push_back("[X] " + sampleframename(i));
    StackHooks hooks;
    hooks.load = [](Workspace& w, const std::string& name) { loadimage(w, name); };
    // The save hook only records the name, so the in-process run leaves the program's file as it
    // was, and the comparison uses ws.bmp_result.
    hooks.save = [](Workspace& w, const Image&, const std::string& name) { w.last_saved_name = name; };
    BnGoStackClick(ws, list, hooks);
    // --noise 3, --patches 2 and --weighted 30 give the tags _sup3_pa2_wav30.
    EXPECT_EQ(decodePictureFile(path("vnstkd_sup3_pa2_wav30.bmp")), ws.bmp_result);
}

TEST_F(VeltranStack, AnyNumberOfThreadsWritesTheSameFiles)
{
    // The frames are decoded ahead on a worker thread; a damaged one in the middle is left out
    // and named as with one thread.
    std::string files = sample(5, "160x120");
    // The file is too short to be a whole picture, so it cannot be decoded.
    writeFileAtomically(path("damaged.jpg"), Bytes{0xFF, 0xD8, 0xFF, 0x00});
    files += " '" + path("damaged.jpg") + "'";
    std::vector<std::string> written;
    for (const char* threads : {"1", "2", "4"}) {
        SCOPED_TRACE(threads);
        // Each thread count writes into its own folder (t1, t2, t4), so the results stay apart.
        const std::string out = "t" + std::string(threads);
        fs::create_directories(dir_ / out);
        const CliResult r = run(std::string("--threads ") + threads + " --depthmap --format bmp --noise 2 --weighted 40 "
                                "--align 1x --background mean --output-dir '" + path(out) + "'" + files);
        EXPECT_EQ(r.code, 3);  // written, with a file left out
        EXPECT_NE(r.err.find("damaged.jpg could not be read (the file is"), std::string::npos) << r.err;
        // The stack and the map are joined so that one comparison covers both.
        written.push_back(slurp(path(out + "/vnstkd_sup2_bgmean_wav40_al1.bmp")) +
                          slurp(path(out + "/vnmap_sup2_bgmean_wav40_al1.bmp")));
        // The two files must together exceed the raw pixels of two 160 × 120 three-byte pictures,
        // 115,200 bytes, so an empty or cut-short result fails.
        EXPECT_GT(written.back().size(), 2u * 160 * 120 * 3);
    }
    // EXPECT_TRUE reports a mismatch without printing the picture bytes.
    EXPECT_TRUE(written[1] == written[0]);
    EXPECT_TRUE(written[2] == written[0]);
}
