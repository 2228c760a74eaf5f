// veltran-batch enhance: the dialog's chain over every file through the same code, only the
// steps asked for, the "enh" names beside the sources, the histogram file and the mistakes.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "cli/cli_support.h"
#include "editing/enhance.h"

namespace fs = std::filesystem;
using namespace veltran;
using veltran::testing::CliResult;
using veltran::testing::CliTest;

namespace {

class BatchEnhance : public CliTest {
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
    // Deterministic pixels; both test files below use the same picture, so one expected result
    // fits either copy.
    Image picture(int w, int h)
    {
        Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(x, y, {std::uint8_t(x * 5), std::uint8_t(y * 7), std::uint8_t(x + y)});
        return img;
    }
};

}  // namespace

TEST_F(BatchEnhance, OnlyTheGivenStepsRunAndEveryFileGetsItsCopy)
{
    writeFileAtomically(path("a.bmp"), encodeBmp(picture(40, 30)));
    writeFileAtomically(path("b.bmp"), encodeBmp(picture(40, 30)));
    // The enhanced copies are named "enh" plus the source name, beside each source; the histogram
    // path is printed after them.
    const CliResult r = batch("enhance --gamma 1.2 --offset 5,0,-5 --rotate 90 --negative --histogram '" + path("h.png") +
                              "' '" + path("a.bmp") + "' '" + path("b.bmp") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, path("enha.bmp") + "\n" + path("enhb.bmp") + "\n" + path("h.png") + "\n");
    EnhanceSettings s;
    s.gamma_value = "1.2";
    // Steps not named on the command line are switched off, so the expected chain runs only gamma,
    // offset, rotation and negative. Values are kept as strings, as the settings hold them.
    s.shadow = s.light_contrast = s.dark_contrast = false;
    s.offset = {true, true, true};
    s.offset_value = {"5", "0", "-5"};
    s.rotate = true;
    s.angle = "90";
    s.negative = true;
    const Image expected = enhancechain(picture(40, 30), s, false, 100).picture;
    // Both sources hold the same picture, so checking enhb.bmp covers the chain for either file.
    EXPECT_EQ(decodePictureFile(path("enhb.bmp")), expected);
    // The histogram is drawn from the enhanced picture, not from the source.
    EXPECT_EQ(decodePictureFile(path("h.png")), drawhistogram(histogram(expected)));
}

TEST_F(BatchEnhance, MistakesAndRefusals)
{
    // Each case fails on its arguments alone, before any file is read, so plain names that need
    // not exist are enough; all exit with 2.
    struct {
        const char* args;
        int code;
        const char* err;
    } cases[] = {
        {"enhance", 2, "no files to enhance"},
        {"enhance --flip diagonal a.bmp", 2, "--flip is horizontal or vertical"},
        {"enhance --gamma fast a.bmp", 2, "--gamma needs a number, not \"fast\""},
        {"enhance --offset 1,2 a.bmp", 2, "--offset needs three numbers"},
        {"enhance --resize w0 a.bmp", 2, "--resize needs a whole number from 1 to 65535"},
        {"intermediate --negative a.bmp b.bmp", 2, "the enhancement options go with the enhance operation"},
        {"blur a.bmp", 2, "unknown operation blur; the operations are intermediate, enhance, add-first"},
    };
    for (const auto& c : cases) {
        const CliResult r = batch(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The second file is one column wider: 41 against 40.
    writeFileAtomically(path("a.bmp"), encodeBmp(picture(40, 30)));
    writeFileAtomically(path("b.bmp"), encodeBmp(picture(41, 30)));
    const CliResult r = batch("enhance --negative '" + path("a.bmp") + "' '" + path("b.bmp") + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("b.bmp is 41 × 30 but the first frame is 40 × 30."), std::string::npos) << r.err;
    // The size check runs before any output, so not even the first file's copy is written.
    EXPECT_FALSE(fs::exists(path("enha.bmp")));
}
