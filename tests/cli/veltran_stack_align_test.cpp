// veltran-stack's alignment: --align-only writes the aligned xy files as the desktop program's
// "Auto-align positions && resize" does, and --align 1x|2x aligns inside the stacking run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/imagefiles.h"
#include "engine/align.h"
#include "engine/align_support.h"
#include "cli/cli_support.h"

namespace fs = std::filesystem;
using namespace veltran;
using namespace veltran::testing;

namespace {

class VeltranStackAlign : public CliTest {
protected:
    // Five drifting frames d1.jpg … d5.jpg; returns them as arguments in list order.
    std::string series()
    {
        // Each frame drifts further: 3 more in x, zoom × 1.003 and 0.3 more angle than the one
        // before, so d5 is shifted by 12 with zoom 1.003⁴ ≈ 1.012.
        std::string files;
        CameraPose pose;
        for (int i = 1; i <= 5; ++i) {
            const std::string name = "d" + std::to_string(i) + ".jpg";
            writeFileAtomically(path(name), encodeJpeg(renderFrame(200, 150, pose)));
            files += " '" + path(name) + "'";
            pose.shiftX += 3.0;
            pose.zoom *= 1.003;
            pose.angle += 0.3;
        }
        return files;
    }

};

}  // namespace

TEST_F(VeltranStackAlign, BadUsageExitsTwo)
{
    struct { const char* args; const char* err; } cases[] = {
        {"--align 3x a.jpg b.jpg", "veltran-stack: --align is 1x or 2x, not \"3x\"\n"},
        {"--align 1x --align-only a.jpg b.jpg", "veltran-stack: --align and --align-only exclude each other\n"},
        {"--rotation a.jpg b.jpg", "veltran-stack: --rotation and --no-resize go with --align or --align-only\n"},
        {"--no-resize a.jpg b.jpg", "veltran-stack: --rotation and --no-resize go with --align or --align-only\n"},
        {"--align-only=1 a.jpg b.jpg", "veltran-stack: --align-only takes no value\n"},
        {"--align-only a.jpg", "veltran-stack: alignment needs at least two files\n"},
        {"--align-only", "veltran-stack: no files to align (see --help)\n"},
        {"--align 1x --align-method fast a.jpg b.jpg", "veltran-stack: --align-method is classic or precise, not \"fast\"\n"},
        {"--align-method precise a.jpg b.jpg", "veltran-stack: --align-method goes with --align or --align-only\n"},
    };
    // All mistakes exit with 2 and print exactly the one given line.
    for (auto c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
}

TEST_F(VeltranStackAlign, AlignOnlyWritesWhatTheMenuOperationWrites)
{
    const std::string files = series();
    fs::create_directories(dir_ / "out");
    // --rotation asks for rotation correction too; results go to out, not beside the sources.
    const CliResult r = run("--align-only --rotation --output-dir '" + path("out") + "'" + files);
    ASSERT_EQ(r.code, 0) << r.err;
    // The middle file first, then upward, then downward.
    std::string expected;
    for (const char* n : {"xyd3.jpg", "xyd2.jpg", "xyd1.jpg", "xyd4.jpg", "xyd5.jpg"}) expected += path("out/") + n + "\n";
    EXPECT_EQ(r.out, expected);
    // Progress is on stderr; stdout holds only the written paths.
    EXPECT_NE(r.err.find("Alignment 4/5"), std::string::npos) << r.err;

    // The same operation in-process, on copies of the files in another folder.
    fs::create_directories(dir_ / "in");
    // Copies in a separate folder keep the in-process results from overwriting the program's xy
    // files in out.
    std::vector<std::string> list;
    for (const char* n : {"d1.jpg", "d2.jpg", "d3.jpg", "d4.jpg", "d5.jpg"}) {
        fs::copy_file(path(n), path(std::string("in/") + n));
        list.push_back(std::string("[X] ") + n);
    }
    Workspace ws;
    ws.current_folder = path("in/");
    ws.output_format = ".jpg";
    // Matches the --rotation given to the program above.
    ws.correct_rotation = true;
    AlignHooks hooks;
    hooks.load = [](Workspace& w, const std::string& name) { loadimage(w, name); };
    // Here the save hook does write, with savejpg, so the two sets of files can be compared byte
    // for byte.
    hooks.save = [](Workspace& w, const Image& image, const std::string& name) { savejpg(w, image, name); };
    Autoadjustxypositions1Click(ws, list, hooks);
    // Byte equality means the program and the in-process operation produced identical JPEG files,
    // not just similar pixels.
    for (const char* n : {"xyd1.jpg", "xyd2.jpg", "xyd3.jpg", "xyd4.jpg", "xyd5.jpg"})
        EXPECT_EQ(slurp(path(std::string("out/") + n)), slurp(path(std::string("in/") + n))) << n;
}

TEST_F(VeltranStackAlign, AFileLeftOutGivesStatusThreeAndTheReason)
{
    const std::string files = series();
    const std::string whole = slurp(path("d5.jpg"));
    // Keeps only the first half of d5.jpg's bytes, so reading it fails as truncated.
    writeFileAtomically(path("d5.jpg"), ByteView(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size() / 2));
    const CliResult r = run("--align-only" + files);
    // Exit 3 marks a run that finished with a file left out.
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("veltran-stack: d5.jpg was not aligned (it cannot be read: the file is truncated) and keeps its entry.\n"),
              std::string::npos) << r.err;
    // Without --output-dir the xy files go beside the sources; d4 is still written, d5 is not.
    EXPECT_TRUE(fs::exists(path("xyd4.jpg")));
    EXPECT_FALSE(fs::exists(path("xyd5.jpg")));
}

TEST_F(VeltranStackAlign, AlignInsideTheStackingRun)
{
    const std::string files = series();
    // With --align 1x only the stack is printed, its name ending in _al1; no xy files are listed.
    const CliResult one = run("--align 1x --rotation" + files);
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(one.out, path("vnstkd_sup1_al1.jpg") + "\n");

    // With 2x the aligned xy files are also written and printed, middle frame first, before the
    // stack named _al2.
    const CliResult two = run("--align 2x --no-resize" + files);
    ASSERT_EQ(two.code, 0) << two.err;
    std::string expected;
    for (const char* n : {"xyd3.jpg", "xyd2.jpg", "xyd1.jpg", "xyd4.jpg", "xyd5.jpg", "vnstkd_sup1_al2.jpg"})
        expected += path(n) + "\n";
    EXPECT_EQ(two.out, expected);
    EXPECT_NE(two.err.find("Alignment"), std::string::npos);
    EXPECT_NE(two.err.find("Stacking 5/5"), std::string::npos) << two.err;
}

TEST_F(VeltranStackAlign, PreciseMethodNamesItsResultsAndTheFilesItLeftUnaligned)
{
    const std::string files = series();
    // The precise method marks its stack _alp1 instead of _al1.
    const CliResult one = run("--align 1x --align-method precise --rotation" + files);
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(one.out, path("vnstkd_sup1_alp1.jpg") + "\n");

    // A blank frame is written as it is and named; the run still succeeds.
    Image blank(200, 150);
    // A uniform grey frame, 128 in every byte, gives the precise method no detail to align on.
    blank.fillBytes(128);
    writeFileAtomically(path("d1.jpg"), encodeJpeg(blank));
    const CliResult only = run("--align-only --align-method precise" + files);
    // Unlike the truncated file above, which exits with 3, a frame written unaligned still exits
    // with 0.
    ASSERT_EQ(only.code, 0) << only.err;
    EXPECT_NE(only.err.find("veltran-stack: d1.jpg could not be aligned (it shows too little detail to align) and was "
                            "written as it is.\n"),
              std::string::npos)
        << only.err;
    EXPECT_TRUE(fs::exists(path("xyd1.jpg")));
}
