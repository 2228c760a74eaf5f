// Pictures drawn into pictures: bars cut at the edges, the frame offsets, numbered names,
// the names of edited copies, and a height picture turned into depth data.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "editing/framing.h"
#include "editing/series_edit.h"
#include "engine/errors.h"
#include "support/pictures.h"

using namespace veltran;
using veltran::testing::filled;

namespace {
const Image::Bgr kGrey{100, 100, 100}, kBlack{0, 0, 0}, kRed{0, 0, 255};

// The columns and rows of pixels that are not `background`, as a rectangle x0, y0, x1, y1
// (half open); all 0 when none is.
std::array<int, 4> changed(const Image& img, Image::Bgr background)
{
    std::array<int, 4> r{img.width(), img.height(), 0, 0};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!(img.pixel(x, y) == background)) r = {std::min(r[0], x), std::min(r[1], y), std::max(r[2], x + 1), std::max(r[3], y + 1)};
    return r[2] == 0 ? std::array<int, 4>{0, 0, 0, 0} : r;
}
}  // namespace

TEST(Framing, ScaleBarCoversItsPixelsAndIsCutAtTheEdges)
{
    Image img = filled(200, 100, kGrey);
    drawbar(img, 20, 30, 105, 10, kBlack);  // the dialog's defaults
    EXPECT_EQ(changed(img, kGrey), (std::array<int, 4>{20, 30, 125, 40}));

    Image edge = filled(200, 100, kGrey);
    drawbar(edge, 150, 95, 105, 10, kBlack);  // 50 pixels from the right, 5 from the bottom
    EXPECT_EQ(changed(edge, kGrey), (std::array<int, 4>{150, 95, 200, 100}));

    Image none = filled(20, 20, kGrey);
    drawbar(none, -30, 5, 10, 10, kBlack);
    drawbar(none, 5, 5, 0, 10, kBlack);
    EXPECT_EQ(none, filled(20, 20, kGrey));
    EXPECT_THROW(checkbarsize(0, 10), UserError);
    EXPECT_THROW(checkbarsize(105, -1), UserError);
    EXPECT_NO_THROW(checkbarsize(1, 1));
}

TEST(Framing, PictureIntoLargerFrameAndClippedPaste)
{
    EXPECT_EQ(frameoffset(1401, 1000), 201);
    EXPECT_EQ(frameoffset(1400, 1000), 200);
    const Image framed = drawinframe(filled(3, 2, kGrey), 6, 5, kRed, frameoffset(6, 3), frameoffset(5, 2));
    ASSERT_EQ(framed.width(), 6);
    EXPECT_EQ(changed(framed, kRed), (std::array<int, 4>{2, 2, 5, 4}));

    Image target = filled(10, 10, kGrey);
    drawpicture(target, filled(4, 4, kBlack), 8, -2);  // cut at the right and the top
    EXPECT_EQ(changed(target, kGrey), (std::array<int, 4>{8, 0, 10, 2}));
}

TEST(Framing, NumberedNamesAndNamesOfEditedCopies)
{
    std::set<std::string> present;
    for (int n = 1; n <= 9; ++n) present.insert("clip-0" + std::to_string(n) + ".jpg");
    const auto exists = [&](const std::string& n) { return present.count(n) > 0; };
    EXPECT_EQ(numberedname("clip", ".jpg", exists), "clip-10.jpg");
    EXPECT_EQ(numberedname("vnenh", ".png", exists), "vnenh-01.png");
    EXPECT_EQ(numberedextension("asis"), ".jpg");

    struct {
        const char* prefix;
        bool keep;
        const char* source;
        const char* format;
        const char* copy;
    } cases[] = {
        {"enh", true, "IMG1.jpg", ".bmp", "enhIMG1.bmp"},
        {"enh", true, "enhIMG2.jpg", ".bmp", "enhIMG2.bmp"},
        // Keeping the name would write over the source: the prefix goes in front once more.
        {"enh", true, "enhIMG2.jpg", ".jpg", "enhenhIMG2.jpg"},
        {"enh", true, "enhIMG2.jpg", "asis", "enhenhIMG2.jpg"},
        {"enh#", true, "enh#a.png", ".jpg", "enh#a.jpg"},
        {"clip_", false, "a.png", "asis", "clip_a.png"},
        {"vn", false, "vna.jpg", ".jpg", "vnvna.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(editedname(c.prefix, c.keep, c.source, c.format), c.copy) << c.source;
}

TEST(Framing, HeightPictureBecomesDepthData)
{
    Workspace ws;
    copytodepthmap(ws, filled(6, 4, {127, 127, 127}));
    EXPECT_EQ(ws.bmp_depthmap, filled(6, 4, {127, 127, 127}));
    EXPECT_EQ(ws.bmp_depthindex, filled(6, 4, {0, 127, 127}));
    EXPECT_EQ(ws.load_width, 6);

    // A black pixel at x + 1 = 3 in row 1 gives x = 2 and 3 the code 255 − green of pixel 2.
    Image heights = filled(6, 4, {127, 127, 127});
    heights.setPixel(3, 1, kBlack);
    copytodepthmap(ws, heights);
    const std::uint8_t d = 255 - 127;
    for (int x = 0; x < 6; ++x) {
        const bool coded = x == 2 || x == 3;
        const Image::Bgr index = coded ? Image::Bgr{127, 127, d} : Image::Bgr{0, 127, 127};
        const Image::Bgr colour = coded ? ws.depth_colours[d] : Image::Bgr{127, 127, 127};
        EXPECT_EQ(ws.bmp_depthindex.pixel(x, 1), index) << x;
        EXPECT_EQ(ws.bmp_depthmap.pixel(x, 1), colour) << x;
    }
    EXPECT_EQ(ws.bmp_depthmap.pixel(3, 0), (Image::Bgr{127, 127, 127}));
}
