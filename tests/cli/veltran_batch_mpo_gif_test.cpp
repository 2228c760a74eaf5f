// veltran-batch mpo-join, mpo-split and gif: the files written and printed, the names, and the
// mistakes and refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "cli/cli_support.h"
#include "depth3d/mpo_split.h"

namespace fs = std::filesystem;
using namespace veltran;
using veltran::testing::CliResult;
using veltran::testing::CliTest;

namespace {

class BatchMpoGif : public CliTest {
protected:
    CliResult batch(const std::string& args)
    {
        // program_ is swapped for veltran-batch only for this call and then restored, so run()
        // called directly still starts the fixture's own program.
        const fs::path stack = program_;
        program_ = program_.parent_path() / "veltran-batch";
        const CliResult r = run(args);
        program_ = stack;
        return r;
    }
    // The third channel is the constant given, so frames from different calls differ in it while
    // sharing the other two.
    Image picture(int w, int h, int red)
    {
        Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(x, y, {std::uint8_t(x * 5), std::uint8_t(y * 7), std::uint8_t(red)});
        return img;
    }
    // A leading space and the single-quoted path, so names can be chained straight after the
    // operation name.
    std::string q(const std::string& name) const { return " '" + path(name) + "'"; }
};

}  // namespace

TEST_F(BatchMpoGif, JoinsAndSplitsMpoFiles)
{
    writeFileAtomically(path("left.jpg"), encodeJpeg(picture(32, 24, 10)));
    writeFileAtomically(path("scene_right01.jpg"), encodeJpeg(picture(32, 24, 200)));
    CliResult r = batch("mpo-join" + q("left.jpg") + q("scene_right01.jpg"));
    // The joined file's name is built from both source names, and mpoparts finds exactly two
    // images in it.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, path("left_X_ght01.mpo") + "\n");
    EXPECT_EQ(mpoparts(readWholeFile(path("left_X_ght01.mpo"))).size(), 2u);

    // --name pair.mpo lands in the sources' folder, where mpo-split then finds it; the split parts
    // get _mpo1 and _mpo2 after the stem.
    r = batch("mpo-join --name pair.mpo" + q("left.jpg") + q("scene_right01.jpg"));
    ASSERT_EQ(r.code, 0) << r.err;
    r = batch("mpo-split" + q("pair.mpo"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, path("pair_mpo1.jpg") + "\n" + path("pair_mpo2.jpg") + "\n");
    // The second part decodes to the same pixels as the right-hand source.
    EXPECT_EQ(decodeJpeg(readWholeFile(path("pair_mpo2.jpg")), "2"),
              decodeJpeg(readWholeFile(path("scene_right01.jpg")), "r"));
}

TEST_F(BatchMpoGif, MakesAnAnimatedGif)
{
    // Three 16 × 12 frames whose third channel is 0, 50 and 100.
    for (int i = 0; i < 3; ++i) writeFileAtomically(path("f" + std::to_string(i) + ".bmp"), encodeBmp(picture(16, 12, i * 50)));
    const std::string files = q("f0.bmp") + q("f1.bmp") + q("f2.bmp");
    CliResult r = batch("gif" + files);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, path("animated.gif") + "\n");
    // At 16 × 12 a frame has 192 pixels, so at most 192 colours, within a GIF's 256-colour
    // palette; that lets the first frame be compared exactly.
    EXPECT_EQ(decodeGif(readWholeFile(path("animated.gif")), "a"), picture(16, 12, 0));

    // --name rock is used as given, with no extension added.
    r = batch("gif --delay 20 --back-and-forth --name rock" + files);
    ASSERT_EQ(r.code, 0) << r.err;
    const Bytes back = readWholeFile(path("rock"));
    // Four frames (1, 2, 3, 2), each with its graphic control extension of 20 hundredths.
    int delays = 0;
    // Looks for the extension introducer 0x21, label 0xF9 and block size 4; the byte at i + 3 is
    // skipped and i + 4, i + 5 hold the delay low byte first, so 20, 0 means 20. The bound keeps i
    // + 5 inside the file.
    for (std::size_t i = 0; i + 5 < back.size(); ++i)
        if (back[i] == 0x21 && back[i + 1] == 0xF9 && back[i + 2] == 4 && back[i + 4] == 20 && back[i + 5] == 0) ++delays;
    EXPECT_EQ(delays, 4);

    // A file that cannot be read is left out and named; the GIF is written all the same.
    writeFileAtomically(path("bad.bmp"), Bytes{'B', 'M'});
    r = batch("gif --name two.gif" + q("f0.bmp") + q("bad.bmp") + q("f2.bmp"));
    // Exit 1 reports the skipped file while stdout still names the GIF made from f0 and f2.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, path("two.gif") + "\n");
    EXPECT_NE(r.err.find("bad.bmp ("), std::string::npos) << r.err;
}

TEST_F(BatchMpoGif, MistakesAndRefusals)
{
    writeFileAtomically(path("a.jpg"), encodeJpeg(picture(8, 8, 1)));
    writeFileAtomically(path("b.png"), encodePng(picture(8, 8, 2)));
    writeFileAtomically(path("c.bmp"), encodeBmp(picture(9, 8, 3)));
    // Code 2 for arguments wrong in themselves; 1 where files or a name have to be looked at, as
    // for the 9 × 8 c.bmp after the 8 × 8 a.jpg.
    struct {
        std::string args;
        int code;
        const char* err;
    } cases[] = {
        {"mpo-join" + q("a.jpg"), 2, "mpo-join needs two JPEG files"},
        {"mpo-join" + q("a.jpg") + q("b.png"), 1, "b.png is no .jpg file"},
        {"mpo-join --name ../x.mpo" + q("a.jpg") + q("a.jpg"), 2, "two of the files are named a.jpg"},
        {"mpo-split" + q("a.jpg") + q("b.png"), 2, "mpo-split needs one MPO file"},
        {"mpo-split" + q("b.png"), 1, "b.png does not start like a JPEG or MPO file"},
        {"mpo-split --output-dir /tmp" + q("a.jpg"), 2, "--output-dir does not go with it"},
        {"gif", 2, "no files for the animated GIF"},
        {"gif --delay soon" + q("a.jpg"), 2, "--delay needs a whole number from 0 to 65535"},
        {"gif --name sub/x.gif" + q("a.jpg"), 1, "\"sub/x.gif\" is not a plain file name"},
        {"gif" + q("a.jpg") + q("c.bmp"), 1, "c.bmp is 9 × 8 but the first frame is 8 × 8."},
        {"enhance --delay 5" + q("a.jpg"), 2, "--delay and --back-and-forth go with gif"},
        {"intermediate --name x" + q("a.jpg") + q("c.bmp"), 2, "--name goes with mpo-join and gif"},
    };
    for (const auto& c : cases) {
        const CliResult r = batch(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    }
    // None of the refused runs left the default GIF or an x.mpo in the test folder.
    EXPECT_FALSE(fs::exists(path("animated.gif")));
    EXPECT_FALSE(fs::exists(path("x.mpo")));
}
