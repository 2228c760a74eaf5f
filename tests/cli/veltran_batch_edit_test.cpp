// veltran-batch crop, frame, scale-bar, text, side-by-side and merge: the files written with
// the image window's names and pixels, and the mistakes in their arguments.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "cli/cli_support.h"
#include "depth3d/merge.h"
#include "editing/framing.h"
#include "editing/selection.h"
#include "editing/text_draw.h"

namespace fs = std::filesystem;
using namespace veltran;
using veltran::testing::CliResult;
using veltran::testing::CliTest;

namespace {

class BatchEdit : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        // Runs the base setup first, then points program_ at veltran-batch in the same folder, so
        // every run() in this fixture starts the batch program.
        program_ = program_.parent_path() / "veltran-batch";
        // Both sources are 40 × 30; the seed makes their pixels differ, so a result built from the
        // wrong file would not compare equal.
        writeFileAtomically(path("a.bmp"), encodeBmp(picture(40, 30, 1)));
        writeFileAtomically(path("b.bmp"), encodeBmp(picture(40, 30, 2)));
    }
    static Image picture(int w, int h, int seed)
    {
        Image img(w, h);
        // The uint8_t casts would wrap modulo 256, but at 40 × 30 the largest value, 29 × 7 = 203,
        // stays below that.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, {std::uint8_t(x * 5 + seed), std::uint8_t(y * 7), std::uint8_t(x + y + seed)});
        return img;
    }
    // Both source paths, each in single quotes and separated by a space, for appending to a
    // command line.
    std::string files() { return "'" + path("a.bmp") + "' '" + path("b.bmp") + "'"; }
    Image read(const std::string& name) { return decodePictureFile(path(name)); }
};

}  // namespace

TEST_F(BatchEdit, EachEditWritesTheWindowsNamesAndPixels)
{
    // Crop takes X,Y,WIDTH,HEIGHT while copyArea takes two corners: 10,5 with 20 × 15 ends at
    // 30,20. Results are printed one per line in argument order, with clip_ in front of each
    // source name.
    CliResult r = run("crop 10,5,20,15 " + files());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, path("clip_a.bmp") + "\n" + path("clip_b.bmp") + "\n");
    EXPECT_EQ(read("clip_b.bmp"), selection::copyArea(picture(40, 30, 2), {10, 5, 30, 20}));

    // Only a.bmp's frame is checked; the expected colour is the --colour triple in reverse order,
    // as in the text step below.
    r = run("frame 61,50 --colour 0,0,255 " + files());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read("vna.bmp"), drawinframe(picture(40, 30, 1), 61, 50, {255, 0, 0}, 11, 10));

    // Only a.bmp is given. Without --colour the expected bar is drawn in {0, 0, 0}.
    r = run("scale-bar 30,25,105,10 '" + path("a.bmp") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    Image bar = picture(40, 30, 1);
    drawbar(bar, 30, 25, 105, 10, {0, 0, 0});
    EXPECT_EQ(read("enha.bmp"), bar);

    // --format png changes only the extension of the printed name, and --vertical becomes
    // drawtext's last argument, true.
    r = run("text 5,28 'Hi µm' --size 20 --vertical --colour 255,255,0 --format png '" + path("a.bmp") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, path("enha.png") + "\n");
    Image text = picture(40, 30, 1);
    TextFont font;
    font.size = 20;
    font.colour = {0, 255, 255};
    drawtext(text, 5, 28, "Hi µm", font, true);
    EXPECT_EQ(read("enha.png"), text);
    // Guards against a draw that changes nothing, which would let the comparison above pass on the
    // untouched picture.
    EXPECT_NE(text, picture(40, 30, 1));

    // The side-by-side result is one file whose name is built from both source names.
    r = run("side-by-side " + files());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, path("SBS_ap_bp.bmp") + "\n");
    EXPECT_EQ(read("SBS_ap_bp.bmp"), mountsidebyside(picture(40, 30, 1), picture(40, 30, 2)));

    // Each file is followed by its position, in the FIRST X1,Y1 SECOND X2,Y2 order that the usage
    // message names.
    r = run("merge --format bmp '" + path("a.bmp") + "' 30,20 '" + path("b.bmp") + "' 5,5");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, path("merged.bmp") + "\n");
    EXPECT_EQ(read("merged.bmp"), mergeimages(picture(40, 30, 1), 30, 20, picture(40, 30, 2), 5, 5));
}

TEST_F(BatchEdit, MistakesAndRefusals)
{
    // Exit code 2 marks a mistake in the arguments; 1 marks a refusal once the 40 × 30 frames are
    // known, such as a crop from x 30 that is 20 wide and so ends at 50, past 40.
    struct {
        std::string args;
        int code;
        const char* err;
    } cases[] = {
        {"crop " + files(), 2, "crop needs whole numbers"},
        {"crop 1,2,3 " + files(), 2, "crop needs 4 numbers separated by commas"},
        {"scale-bar 1,2,0,5 " + files(), 2, "scale-bar needs a width and a height of at least 1"},
        {"crop 1,2,3,4", 2, "crop needs files"},
        {"text 1,2", 2, "text needs a text"},
        {"merge " + files() + " 1,2", 2, "merge needs FIRST X1,Y1 SECOND X2,Y2"},
        {"side-by-side '" + path("a.bmp") + "'", 2, "side-by-side needs two files"},
        {"crop 1,1,2,2 --font Arial " + files(), 2, "--font, --size and --vertical go with the text operation"},
        {"crop 1,1,2,2 --colour 1,2,3 " + files(), 2, "--colour goes with frame, scale-bar and text"},
        {"intermediate --colour 1,2,3 " + files(), 2, "go with frame, scale-bar and text"},
        {"frame 10,10 " + files(), 1, "Frames of 40 × 30 do not fit into a frame of 10 × 10."},
        {"crop 30,20,20,20 " + files(), 1, "does not fit into frames of 40 × 30."},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        // The message is looked for anywhere in stderr, so each entry needs only its
        // distinguishing part.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
    }
    // The refused frame and crop runs left no output behind.
    EXPECT_FALSE(fs::exists(path("vna.bmp")));
    EXPECT_FALSE(fs::exists(path("clip_a.bmp")));
}
