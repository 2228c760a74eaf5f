// veltran-batch add-first, background, white-balance, divide-first and brightness, and
// veltran-stack --method average: the same files as the desktop program's commands, printed as
// written, and the mistakes and refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "cli/cli_support.h"

namespace fs = std::filesystem;
using namespace veltran;
using veltran::testing::CliResult;
using veltran::testing::CliTest;

namespace {

// Every pixel of the 20 × 10 picture gets the same colour, given in blue, green, red order.
Image flat(std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    Image img(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) img.setPixel(x, y, {b, g, r});
    return img;
}

class BatchCorrections : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        // a is reddish, while b and c are greys of different brightness. These three files are the
        // inputs of every case.
        writeFileAtomically(path("a.bmp"), encodeBmp(flat(100, 100, 200)));
        writeFileAtomically(path("b.bmp"), encodeBmp(flat(150, 150, 150)));
        writeFileAtomically(path("c.bmp"), encodeBmp(flat(210, 210, 210)));
    }
    // This hides CliTest::batch, using the same temporary swap of program_ to veltran-batch.
    CliResult batch(const std::string& args)
    {
        const fs::path stack = program_;
        program_ = program_.parent_path() / "veltran-batch";
        const CliResult r = run(args);
        program_ = stack;
        return r;
    }
    // Each path is single-quoted and preceded by a space, so the result can be appended straight
    // to the arguments.
    std::string files() { return " '" + path("a.bmp") + "' '" + path("b.bmp") + "' '" + path("c.bmp") + "'"; }
    // The pictures are flat, so pixel (4, 4) stands for the whole written file.
    Image::Bgr at(const std::string& name) { return decodePictureFile(path(name)).pixel(4, 4); }
};

}  // namespace

TEST_F(BatchCorrections, EveryOperationWritesTheProgramsFiles)
{
    struct Case {
        std::string args;
        std::vector<std::string> written;
        Image::Bgr first;  // the first written file's pixel
    };
    const Case cases[] = {
        {"add-first", {"vnb.bmp", "vnc.bmp"}, {49, 49, 0}},                         // minus 101, 101, 201
        {"add-first --factor 0.5", {"vnb.bmp", "vnc.bmp"}, {200, 200, 250}},         // plus 50, 50, 100
        {"background --target 100,100,100", {"vnb.bmp", "vnc.bmp"}, {149, 149, 49}},  // 1 (on target) and 101 off
        {"white-balance --target 200,100,100", {"vna.bmp", "vnb.bmp", "vnc.bmp"}, {128, 128, 130}},
        {"white-balance --target auto", {"vna.bmp", "vnb.bmp", "vnc.bmp"}, {128, 128, 130}},
        {"divide-first --format png", {"divb.png", "divc.png"}, {91, 91, 33}},
        {"brightness", {"bya.bmp", "byb.bmp", "byc.bmp"}, {111, 111, 211}},
    };
    for (const Case& c : cases) {
        const CliResult r = batch(c.args + files());
        ASSERT_EQ(r.code, 0) << c.args << ": " << r.err;
        std::string listed;
        for (const auto& name : c.written) listed += path(name) + "\n";
        // The written paths must be printed one per line, in the order listed.
        EXPECT_EQ(r.out, listed) << c.args;
        const Image::Bgr p = at(c.written.front());
        EXPECT_EQ(int(p.b), c.first.b) << c.args;
        EXPECT_EQ(int(p.g), c.first.g) << c.args;
        EXPECT_EQ(int(p.r), c.first.r) << c.args;
        // Removing the results lets each case start with only the three inputs.
        for (const auto& name : c.written) fs::remove(path(name));
    }
}

TEST_F(BatchCorrections, MistakesAndRefusals)
{
    writeFileAtomically(path("small.bmp"), encodeBmp(Image(8, 8)));
    // Exit code 2 marks a wrong command line and 1 a refused input. The error text only has to
    // contain the given words.
    struct {
        std::string args;
        int code;
        const char* err;
    } cases[] = {
        {"background" + files(), 2, "background needs --target R,G,B"},
        {"white-balance" + files(), 2, "white-balance needs --target R,G,B or --target auto"},
        {"add-first --target 1,2,3" + files(), 2, "--target goes with background and white-balance"},
        {"brightness --factor 2" + files(), 2, "--factor goes with add-first and background"},
        {"background --target auto" + files(), 2, "--target auto goes with white-balance"},
        {"add-first --factor much" + files(), 2, "--factor needs a number"},
        {"divide-first '" + path("a.bmp") + "'", 2, "divide-first needs at least two files"},
        {"white-balance --target 0,0,0" + files(), 1, "black"},
        {"add-first" + files() + " '" + path("small.bmp") + "'", 1, "small.bmp is 8 × 8 but the first frame is 20 × 10."},
    };
    for (const auto& c : cases) {
        const CliResult r = batch(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // None of the mistakes or refusals leaves vnb.bmp behind.
        EXPECT_FALSE(fs::exists(path("vnb.bmp"))) << c.args;
    }
}

TEST_F(BatchCorrections, StackAveragesWithMethodAverage)
{
    const CliResult r = run("--method average --format bmp" + files());
    ASSERT_EQ(r.code, 0) << r.err;
    // The averaged stack is written as vnmean in the chosen format, and its path is printed.
    EXPECT_EQ(r.out, path("vnmean.bmp") + "\n");
    // The running mean: (100 + 0 + 150) div 2 = 125, then (125·2 + 1 + 210) div 3 = 153.
    EXPECT_EQ(int(at("vnmean.bmp").b), 153);
    // --view3d together with --method average is a command-line mistake and gives exit code 2.
    const CliResult wrong = run("--method average --view3d" + files());
    EXPECT_EQ(wrong.code, 2);
}
