// Start-up state: the lookup tables, the initial settings and the picture type's storage rules.
#include <gtest/gtest.h>

#include "engine/workspace.h"

using namespace veltran;

TEST(LookupTables, EndEntriesAndRounding)
{
    Workspace ws;
    struct { int i; int square; } squares[] = {{-255, 65025}, {255, 65025}, {-256, 0}, {256, 0}, {0, 0}, {-3, 9}};
    for (auto c : squares) EXPECT_EQ(ws.square_table[c.i], c.square) << c.i;
    struct { int i; int root; } roots[] = {{0, 0}, {2, 1}, {3, 2}, {1024, 32}, {-1024, 32}, {-3, 2}, {6, 2}, {7, 3}};
    for (auto c : roots) EXPECT_EQ(ws.sqrt_table[c.i], c.root) << c.i;
}

TEST(WorkspaceStart, InitialState)
{
    Workspace ws;
    EXPECT_EQ(ws.output_format, "asis");
    EXPECT_EQ(ws.file_prefix, "vn");
    EXPECT_EQ(ws.marked_count, 0);
    EXPECT_DOUBLE_EQ(ws.image_zoom, 100.0);
    EXPECT_TRUE(ws.sort_on_load);
    EXPECT_EQ(ws.slide_step, 1);
    EXPECT_EQ(ws.background_mode, BackgroundMode::DarkBrightMix);
    EXPECT_TRUE(ws.bmp_load.empty());
    EXPECT_TRUE(ws.bmp_result.empty());
}

TEST(ImageStorage, RowsArePaddedAndComparedWithoutPadding)
{
    Image a(5, 2);
    EXPECT_EQ(a.stride(), 16u);
    Image g(5, 2, PixelFormat::Grey8);
    EXPECT_EQ(g.stride(), 8u);
    Image b = a;
    a.data()[15] = 7;  // padding byte
    EXPECT_EQ(a, b);
    a.setPixel(4, 1, {1, 2, 3});
    EXPECT_NE(a, b);
    EXPECT_EQ(a.pixel(4, 1), (Image::Bgr{1, 2, 3}));
    EXPECT_THROW(Image(65536, 1), std::length_error);
}

// New pictures are black even where the storage is reused or comes from the large-picture
// path, and reshaping never leaves stray bytes in the row padding (bitmap files copy it).
TEST(ImageStorage, ResizeClearsAndReshapeKeepsPaddingZero)
{
    const struct {
        int w, h;
    } sizes[] = {{5, 2}, {7, 3}, {1501, 1001}, {3, 1}};
    Image img;
    for (const auto s : sizes) {
        img.fillBytes(0xAB);
        img.resize(s.w, s.h);
        for (std::size_t i = 0; i < img.byteCount(); ++i) ASSERT_EQ(img.data()[i], 0) << s.w << " × " << s.h;
        img.fillBytes(0xCD);
        img.reshape(s.w + 1, s.h);
        for (int y = 0; y < img.height(); ++y)
            for (std::size_t i = img.rowBytes(); i < img.stride(); ++i)
                ASSERT_EQ(img.row(y)[i], 0) << "padding at " << s.w + 1 << " × " << s.h;
    }
}
