// The codecs on their own: every layout a decoder promises to read, round trips through every
// encoder, the JPEG writer's settings, and sizes refused before decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include "app/io/codecs.h"
#include "app/io/image_decoder.h"
#include "io_test_support.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

// The gradients are gentle so that lossy JPEG stays within small tolerances. The channels are blue
// 40 + 3x, green 200 − 3y and red 90 + x + y; at 40 × 30 they reach 157, 113 and 157, so no
// channel wraps past 255.
Image smoothPicture(int w, int h)
{
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, {std::uint8_t(40 + x * 3), std::uint8_t(200 - y * 3), std::uint8_t(90 + (x + y))});
    return img;
}

// Each case states its wanted picture as a per-pixel formula, built here into a full image for one
// equality check.
Image expected(int w, int h, const std::function<Image::Bgr(int, int)>& f)
{
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, f(x, y));
    return img;
}

// The uint8 cast wraps the sum modulo 256. Channel 0 is the file's red sample, which is why rgbOf
// reverses the order into Bgr; for example x = 1, y = 0 gives red 29 and blue 29 + 202 = 231.
std::uint8_t channelOf(int x, int y, int c) { return std::uint8_t(x * 29 + y * 71 + c * 101); }
Image::Bgr rgbOf(int x, int y) { return {channelOf(x, y, 2), channelOf(x, y, 1), channelOf(x, y, 0)}; }
// Also wraps modulo 256 for larger pictures.
std::uint8_t greyOf(int x, int y) { return std::uint8_t(x * 13 + y * 7); }

// Entry i is blue 17i, green 255 − 9i, red 40i mod 256; entry 1 is {17, 246, 40}.
std::vector<Image::Bgr> rampPalette(int n)
{
    std::vector<Image::Bgr> p;
    for (int i = 0; i < n; ++i) p.push_back({std::uint8_t(i * 17), std::uint8_t(255 - i * 9), std::uint8_t(i * 40 % 256)});
    return p;
}

}  // namespace

TEST(DecodeLayouts, PngDepthsColourTypesAndInterlacing)
{
    const int w = 11, h = 7;
    const auto pal = rampPalette(16);
    // sample gives the raw value the file stores for each channel; pixel gives the colour the
    // decoder must return.
    struct Case {
        const char* what;
        PngLayout layout;
        std::function<unsigned(int, int, int)> sample;
        std::function<Image::Bgr(int, int)> pixel;
    } cases[] = {
        {"rgb 8", {PNG_COLOR_TYPE_RGB, 8, false, {}}, [](int x, int y, int c) { return unsigned(channelOf(x, y, c)); }, rgbOf},
        {"rgb 16 interlaced", {PNG_COLOR_TYPE_RGB, 16, true, {}},
         [](int x, int y, int c) { return unsigned(channelOf(x, y, c)) * 257; }, rgbOf},
        {"rgba 8, alpha dropped", {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}},
         [](int x, int y, int c) { return c == 3 ? unsigned(x * 20) : unsigned(channelOf(x, y, c)); }, rgbOf},
        {"grey 8", {PNG_COLOR_TYPE_GRAY, 8, false, {}}, [](int x, int y, int) { return unsigned(greyOf(x, y)); },
         [](int x, int y) { return Image::Bgr{greyOf(x, y), greyOf(x, y), greyOf(x, y)}; }},
        {"grey 1", {PNG_COLOR_TYPE_GRAY, 1, false, {}}, [](int x, int y, int) { return unsigned((x + y) & 1); },
         [](int x, int y) { const std::uint8_t v = (x + y) & 1 ? 255 : 0; return Image::Bgr{v, v, v}; }},
        {"grey+alpha 16 interlaced", {PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, {}},
         [](int x, int y, int c) { return c ? 0u : unsigned(greyOf(x, y)) * 257; },
         [](int x, int y) { return Image::Bgr{greyOf(x, y), greyOf(x, y), greyOf(x, y)}; }},
        {"palette 4", {PNG_COLOR_TYPE_PALETTE, 4, false, pal}, [](int x, int y, int) { return unsigned(x * 3 + y) & 15; },
         [&](int x, int y) { return pal[std::size_t((x * 3 + y) & 15)]; }},
    };
    for (const auto& c : cases) {
        const Image got = decodePng(makePng(w, h, c.layout, c.sample), "t.png");
        EXPECT_EQ(got, expected(w, h, c.pixel)) << c.what;
    }
}

TEST(DecodeLayouts, TiffCompressionsDepthsPalettesAndTiles)
{
    TempFolder folder;
    // At 40 × 23, the tiled case with 16-pixel tiles leaves partial tiles on both the right and
    // the bottom edges.
    const int w = 40, h = 23;
    struct Case {
        const char* what;
        TiffLayout layout;
        std::function<unsigned(int, int, int)> sample;
        std::function<Image::Bgr(int, int)> pixel;
    } cases[] = {
        {"rgb 8 lzw", {3, 8, COMPRESSION_LZW, false, 0}, [](int x, int y, int c) { return unsigned(channelOf(x, y, c)); }, rgbOf},
        {"rgb 16 deflate", {3, 16, COMPRESSION_ADOBE_DEFLATE, false, 0},
         [](int x, int y, int c) { return unsigned(channelOf(x, y, c)) * 257; }, rgbOf},
        {"grey 8 plain", {1, 8, COMPRESSION_NONE, false, 0}, [](int x, int y, int) { return unsigned(greyOf(x, y)); },
         [](int x, int y) { return Image::Bgr{greyOf(x, y), greyOf(x, y), greyOf(x, y)}; }},
        {"grey 16 packbits", {1, 16, COMPRESSION_PACKBITS, false, 0}, [](int x, int y, int) { return unsigned(greyOf(x, y)) * 257; },
         [](int x, int y) { return Image::Bgr{greyOf(x, y), greyOf(x, y), greyOf(x, y)}; }},
        {"palette 8 lzw", {1, 8, COMPRESSION_LZW, true, 0}, [](int x, int y, int) { return unsigned(greyOf(x, y)); },
         [](int x, int y) { return Image::Bgr{0x80, std::uint8_t(255 - greyOf(x, y)), greyOf(x, y)}; }},
        {"rgb 8 tiled", {3, 8, COMPRESSION_NONE, false, 16},
         [](int x, int y, int c) { return unsigned(channelOf(x, y, c)); }, rgbOf},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same temporary file; only the returned bytes are decoded.
        const Bytes file = makeTiff(folder.file("t.tif"), w, h, c.layout, c.sample);
        EXPECT_EQ(decodeTiff(file, "t.tif"), expected(w, h, c.pixel)) << c.what;
    }
}

TEST(DecodeLayouts, JpegGreyProgressiveAndAdobeCmyk)
{
    const Image picture = smoothPicture(33, 19);
    // The grey layout is compared against the green channel of the source.
    const Image grey = expected(33, 19, [&](int x, int y) {
        const auto g = picture.pixel(x, y).g;
        return Image::Bgr{g, g, g};
    });
    EXPECT_LE(maxDifference(decodeJpeg(makeJpeg(picture, JpegLayout::Grey), "g.jpg"), grey), 3);
    EXPECT_LE(maxDifference(decodeJpeg(makeJpeg(picture, JpegLayout::Progressive), "p.jpg"), picture), 12);
    EXPECT_LE(maxDifference(decodeJpeg(makeJpeg(picture, JpegLayout::AdobeCmyk), "c.jpg"), picture), 12);
}

TEST(DecodeLayouts, GifFirstFrameOnItsScreen)
{
    // An interlaced 12 × 9 frame at (3, 2) on a 20 × 14 screen, index 2 transparent: the screen
    // shows the background colour (index 1) around the frame and through its transparent pixels.
    const auto pal = rampPalette(8);
    auto index = [](int x, int y) { return (x * 5 + y * 3) % 8; };
    GifLayout layout{20, 14, 3, 2, true, 2, 1};
    const Image got = decodeGif(makeGif(12, 9, layout, pal, index), "t.gif");
    const Image want = expected(20, 14, [&](int x, int y) {
        // The frame covers x 3..14 and y 2..10, 12 by 9 pixels; outside it the background index 1
        // shows.
        const bool inside = x >= 3 && x < 15 && y >= 2 && y < 11;
        const int i = inside ? index(x - 3, y - 2) : 1;
        // Transparent index 2 shows the background colour, index 1.
        return pal[std::size_t(i == 2 ? 1 : i)];
    });
    EXPECT_EQ(got, want);
}

TEST(DecodeLayouts, BmpBitDepthsAndRowOrder)
{
    const int w = 13, h = 5;
    const Image picture = patternPicture(w, h);
    const auto pal = rampPalette(16);
    auto index = [](int x, int y) { return (x + 2 * y) % 16; };
    struct Case {
        int bits;
        bool top_down;
        std::function<Image::Bgr(int, int)> pixel;
    } cases[] = {
        {1, false, [&](int x, int y) { return pal[std::size_t(index(x, y) & 1)]; }},
        {4, false, [&](int x, int y) { return pal[std::size_t(index(x, y))]; }},
        {8, true, [&](int x, int y) { return pal[std::size_t(index(x, y))]; }},
        {16, false, [&](int x, int y) {
             const auto p = picture.pixel(x, y);
             // 16-bit pixels keep 5 bits per channel. v >> 3 takes the top five bits, which are
             // scaled back with rounding: 100 gives 12, then (3060 + 15) / 31 = 99; 255 gives 31,
             // then 255.
             auto five = [](int v) { return std::uint8_t(((v >> 3) * 255 + 15) / 31); };
             return Image::Bgr{five(p.b), five(p.g), five(p.r)};
         }},
        {24, false, [&](int x, int y) { return picture.pixel(x, y); }},
        {24, true, [&](int x, int y) { return picture.pixel(x, y); }},
        {32, false, [&](int x, int y) { return picture.pixel(x, y); }},
    };
    for (const auto& c : cases) {
        // The palette holds 2 entries for 1 bit, 16 for 4 and 8 bits, and none for deeper pixels.
        const std::vector<Image::Bgr> used(pal.begin(), pal.begin() + (c.bits == 1 ? 2 : c.bits <= 8 ? 16 : 0));
        auto idx = [&](int x, int y) { return c.bits == 1 ? index(x, y) & 1 : index(x, y); };
        const Bytes file = makeBmp(picture, c.bits, c.top_down, used, idx);
        EXPECT_EQ(decodeBmp(file, "t.bmp"), expected(w, h, c.pixel)) << c.bits << " bits, top-down " << c.top_down;
    }
}

TEST(DecodeLayouts, BmpRunLength8)
{
    // 4 × 3, bottom row first: a run of four 1s; the literal 0 1 2 3; a move one pixel right,
    // then a run of two 3s and the end. Pixels never painted keep palette colour 0.
    const auto pal = rampPalette(4);
    const Bytes data{4, 1, 0, 0, 0, 4, 0, 1, 2, 3, 0, 0, 0, 2, 1, 0, 2, 3, 0, 1};
    Bytes file = makeBmp(Image(4, 3), 8, false, pal, [](int, int) { return 0; });
    // The pixel data starts after the 14-byte file header, the 40-byte info header and four 4-byte
    // palette entries; makeBmp's own pixel bytes are cut off and replaced by the run-length data.
    const std::size_t offset = 14 + 40 + 16;
    file.resize(offset);
    file.insert(file.end(), data.begin(), data.end());
    // Byte 30 is the low byte of the info header's compression field (14 + 16).
    file[30] = 1;  // run-length coding of 8-bit pixels
    const Image want = expected(4, 3, [&](int x, int y) {
        // Rows are listed top first, while the data codes the bottom row first. Row 0 is the last
        // one coded: x 0 is skipped and keeps colour 0, then 3 and 3, and x 3 is never painted.
        const int rows[3][4] = {{0, 3, 3, 0}, {0, 1, 2, 3}, {1, 1, 1, 1}};
        return pal[std::size_t(rows[y][x])];
    });
    EXPECT_EQ(decodeBmp(file, "rle.bmp"), want);
}

TEST(DecodeLayouts, RowsToldInOrderAndSpareMemoryReused)
{
    // Decoding into the memory of an earlier picture gives the same picture, and every row
    // is told once, top to bottom, holding its final bytes by then.
    const Image picture = smoothPicture(33, 19);
    struct { const char* name; Bytes file; } cases[] = {
        {"b.jpg", encodeJpeg(picture)},
        {"p.jpg", makeJpeg(picture, JpegLayout::Progressive)},
        {"c.jpg", makeJpeg(picture, JpegLayout::AdobeCmyk)},
        {"p.png", encodePng(picture)},
    };
    for (const auto& c : cases) {
        const Image plain = decodePicture(c.file, c.name);
        std::vector<int> rows;
        Image seen(plain.width(), plain.height());
        // The spare picture has the right size and is given as memory to reuse. The callback
        // copies each row as it is reported, so any row reported before its final bytes were in
        // place would make seen differ from plain.
        const Image reused = decodePicture(c.file, c.name, Image(plain.width(), plain.height()), [&](const Image& p, int y) {
            rows.push_back(y);
            std::memcpy(seen.row(y), p.row(y), p.rowBytes());
        });
        EXPECT_EQ(reused, plain) << c.name;
        EXPECT_EQ(seen, plain) << c.name;
        // Even the progressive JPEG must report rows 0 to height − 1 exactly once, in order.
        std::vector<int> order(std::size_t(plain.height()));
        for (std::size_t y = 0; y < order.size(); ++y) order[y] = int(y);
        EXPECT_EQ(rows, order) << c.name;
    }
}

TEST(RoundTrip, EveryEncoderThroughItsDecoder)
{
    const Image many = patternPicture(23, 17);
    // 200 colours fit one 256-entry GIF palette, so the round trip must be exact.
    const Image few = fewColourPicture(23, 17, 200);
    // A Grey8 picture has one byte per pixel; the largest value, 8 × 25 + 5 = 205, stays in range.
    Image grey(9, 6, PixelFormat::Grey8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) grey.row(y)[x] = std::uint8_t(x * 25 + y);
    // The decoders return colour pictures, so the grey source is compared as its grey-to-colour
    // pixels.
    const Image greyAsColour = expected(9, 6, [&](int x, int y) { return grey.pixel(x, y); });

    EXPECT_EQ(decodeBmp(encodeBmp(many), "r.bmp"), many);
    EXPECT_EQ(decodePng(encodePng(many), "r.png"), many);
    EXPECT_EQ(decodeGif(encodeGif(few), "r.gif"), few);  // 200 colours stay exact
    const Image smooth = smoothPicture(40, 30);
    EXPECT_LE(maxDifference(decodeJpeg(encodeJpeg(smooth), "r.jpg"), smooth), 10);

    EXPECT_EQ(decodeBmp(encodeBmp(grey), "g.bmp"), greyAsColour);
    EXPECT_EQ(decodePng(encodePng(grey), "g.png"), greyAsColour);
    EXPECT_EQ(decodeGif(encodeGif(grey), "g.gif"), greyAsColour);
    EXPECT_LE(maxDifference(decodeJpeg(encodeJpeg(grey), "g.jpg"), greyAsColour), 6);
}

TEST(GifEncoder, ManyColoursKeepCloseToTheOriginal)
{
    // 96 × 64 smooth colours (thousands of them) through 256 palette entries.
    Image picture(96, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            picture.setPixel(x, y, {std::uint8_t(x * 255 / 95), std::uint8_t(y * 255 / 63), std::uint8_t((x + y) * 255 / 158)});
    const Image back = decodeGif(encodeGif(picture), "m.gif");
    long total = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const auto p = picture.pixel(x, y), q = back.pixel(x, y);
            total += std::abs(p.b - q.b) + std::abs(p.g - q.g) + std::abs(p.r - q.r);
        }
    // The mean error per channel must stay under 4 and the worst single channel within 24.
    EXPECT_LT(double(total) / (96 * 64 * 3), 4.0);
    EXPECT_LE(maxDifference(back, picture), 24);
}

TEST(JpegEncoder, BaselineQuality90WithStandardTables)
{
    const Bytes file = encodeJpeg(patternPicture(20, 12));
    // The standard luminance and chrominance tables, in natural order, scaled for quality 90.
    const int luminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                               14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                               18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                               49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // Every chrominance value is 99 except the top-left 4 × 4 block.
    int chrominance[64];
    std::fill(std::begin(chrominance), std::end(chrominance), 99);
    const int chroma_top[4][4] = {{17, 18, 24, 47}, {18, 21, 26, 66}, {24, 26, 56, 99}, {47, 66, 99, 99}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) chrominance[r * 8 + c] = chroma_top[r][c];
    // The file stores each table in zigzag order, so position k holds the value at natural index
    // zigzag[k].
    const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                            41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                            30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    // Quality 90 scales each value to 20 percent with rounding, clamped to 1..255: 16 gives (320 +
    // 50) / 100 = 3, 99 gives 20, and 10 gives 2.
    auto scaled = [](int q) { return std::clamp((q * 20 + 50) / 100, 1, 255); };

    std::map<int, std::vector<int>> tables;
    bool baseline_frame = false, progressive = false;
    int components = 0;
    // The walk starts after the start marker. Each segment is FF, a code and a big-endian length
    // that counts its own two bytes; it stops at the start of scan, after which entropy-coded data
    // follows with no length.
    for (std::size_t i = 2; i + 4 <= file.size();) {
        ASSERT_EQ(file[i], 0xFF);
        const int code = file[i + 1];
        const std::size_t length = std::size_t(file[i + 2]) << 8 | file[i + 3];
        if (code == 0xDB)
            for (std::size_t p = i + 4; p < i + 2 + length; p += 65) {
                // A high nibble of 0 means 8-bit values, which the 65-byte stride needs.
                ASSERT_EQ(file[p] >> 4, 0) << "8-bit table";
                tables[file[p] & 15].assign(file.begin() + std::ptrdiff_t(p) + 1, file.begin() + std::ptrdiff_t(p) + 65);
            }
        // In a baseline frame header the component count sits 9 bytes after the marker: marker 2,
        // length 2, precision 1, height 2, width 2.
        if (code == 0xC0) baseline_frame = true, components = file[i + 9];
        if (code == 0xC2) progressive = true;
        if (code == 0xDA) break;
        i += 2 + length;
    }
    EXPECT_TRUE(baseline_frame);
    EXPECT_FALSE(progressive);
    EXPECT_EQ(components, 3);
    // Exactly two tables are expected, ids 0 (luminance) and 1 (chrominance).
    ASSERT_EQ(tables.size(), 2u);
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(tables[0][std::size_t(k)], scaled(luminance[zigzag[k]])) << k;
        EXPECT_EQ(tables[1][std::size_t(k)], scaled(chrominance[zigzag[k]])) << k;
    }
}

namespace {

// Helpers write big- and little-endian fields in place, for forging headers below.
void setBe16(Bytes& b, std::size_t at, unsigned v) { b[at] = std::uint8_t(v >> 8), b[at + 1] = std::uint8_t(v); }
void setBe32(Bytes& b, std::size_t at, unsigned v) { setBe16(b, at, v >> 16), setBe16(b, at + 2, v & 0xFFFF); }
void setLe16(Bytes& b, std::size_t at, unsigned v) { b[at] = std::uint8_t(v), b[at + 1] = std::uint8_t(v >> 8); }
void setLe32(Bytes& b, std::size_t at, unsigned v) { setLe16(b, at, v & 0xFFFF), setLe16(b, at + 2, v >> 16); }
unsigned le16(const Bytes& b, std::size_t at) { return b[at] | unsigned(b[at + 1]) << 8; }

// Sets width and height in the first IFD of a little-endian TIFF file.
void forgeTiffSize(Bytes& b, unsigned width, unsigned height)
{
    // The first directory's offset is the little-endian 32-bit value at byte 4; each entry is 12
    // bytes after a 2-byte count.
    const std::size_t ifd = le16(b, 4) | std::size_t(le16(b, 6)) << 16;
    for (unsigned e = 0; e < le16(b, ifd); ++e) {
        const std::size_t at = ifd + 2 + 12 * e;
        const unsigned tag = le16(b, at), type = le16(b, at + 2);
        // Tags 256 and 257 are the TIFF width and height. Type 3 (short) takes a 16-bit value,
        // anything else a 32-bit value, in the entry's value field at +8.
        if (tag != 256 && tag != 257) continue;
        if (type == 3) setLe16(b, at + 8, tag == 256 ? width : height);
        else setLe32(b, at + 8, tag == 256 ? width : height);
    }
}

}  // namespace

TEST(SizeLimits, ForgedHeadersAreRefusedWithTheSize)
{
    TempFolder folder;
    const Image small = patternPicture(4, 4);
    struct Case {
        const char* what;
        Bytes file;
        Image (*decode)(ByteView, const std::string&);
        const char* message;
    };
    std::vector<Case> cases;

    Bytes jpeg = encodeJpeg(small);
    // In the frame header, height is at +5 and width at +7; 30000 × 30000 is 900 million pixels,
    // above the 500-megapixel limit.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) setBe16(jpeg, i + 5, 30000), setBe16(jpeg, i + 7, 30000);
    cases.push_back({"jpeg 30000 × 30000", jpeg, decodeJpeg, "500 megapixels"});

    Bytes png = encodePng(small);
    // Width sits at byte 16, after the 8-byte signature and the chunk's length and type. The
    // checksum covers type plus data (4 + 13 = 17 bytes from byte 12) and sits at byte 29; it is
    // recomputed so that the size, not the checksum, is what gets refused.
    setBe32(png, 16, 70000);  // IHDR width, then its checksum
    setBe32(png, 29, unsigned(crc32(0, png.data() + 12, 17)));
    cases.push_back({"png 70000 wide", png, decodePng, "65535 pixels a side"});

    Bytes gif = encodeGif(small);
    // The screen width and height at bytes 6 and 8 are each within 65535, but 65535² is about 4.3
    // billion pixels, so the megapixel limit applies.
    setLe16(gif, 6, 65535), setLe16(gif, 8, 65535);
    cases.push_back({"gif screen 65535 × 65535", gif, decodeGif, "500 megapixels"});

    Bytes bmp = encodeBmp(small);
    // Width at byte 18 of the info header: 70000 a side with only 4 rows, so the side limit
    // applies, not the pixel count.
    setLe32(bmp, 18, 70000);
    cases.push_back({"bmp 70000 wide", bmp, decodeBmp, "65535 pixels a side"});

    Bytes tiff = makeTiff(folder.file("s.tif"), 4, 4, {}, [](int, int, int) { return 7u; });
    // 25000² is 625 million pixels, over the 500-megapixel limit although each side is below
    // 65535.
    forgeTiffSize(tiff, 25000, 25000);
    cases.push_back({"tiff 25000 × 25000", tiff, decodeTiff, "500 megapixels"});

    // Each forged file must throw a UserError that starts with the given name and states the limit
    // it broke.
    for (const auto& c : cases) {
        try {
            c.decode(c.file, "big.x");
            ADD_FAILURE() << c.what << " was decoded";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("big.x cannot be read: ", 0), 0u) << e.what();
        }
    }
}
