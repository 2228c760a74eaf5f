// Damaged files: every decoder gets truncated and bit-flipped copies of small valid files of
// many layouts, a few hundred fixed cases in all. Each must end in a picture or in a UserError
// naming the file, never in a crash, another exception or text printed by a library.
#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>

#include "app/io/image_decoder.h"
#include "io_test_support.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

using Decoder = Image (*)(ByteView, const std::string&);

struct Fixture {
    std::string name;
    Bytes bytes;
    Decoder decode;
};

std::vector<Fixture> fixtures(const TempFolder& folder)
{
    const Image picture = patternPicture(24, 16);
    Image smooth(40, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) smooth.setPixel(x, y, {std::uint8_t(x * 6), std::uint8_t(y * 10), 128});
    const auto pal = std::vector<Image::Bgr>{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 99, 199}};
    auto index = [](int x, int y) { return (x + 3 * y) % 5; };
    auto channel = [](int x, int y, int c) { return unsigned(x * 11 + y * 5 + c * 70) & 255; };

    std::vector<Fixture> out = {
        {"base.jpg", encodeJpeg(smooth), decodeJpeg},
        {"prog.jpg", makeJpeg(smooth, JpegLayout::Progressive), decodeJpeg},
        {"cmyk.jpg", makeJpeg(smooth, JpegLayout::AdobeCmyk), decodeJpeg},
        {"rgb.png", encodePng(picture), decodePng},
        {"pal.png", makePng(24, 16, {PNG_COLOR_TYPE_PALETTE, 4, true, pal},
                            [&](int x, int y, int) { return unsigned(index(x, y)); }), decodePng},
        {"grey16.png", makePng(24, 16, {PNG_COLOR_TYPE_GRAY, 16, false, {}},
                               [](int x, int y, int) { return unsigned(x * 2000 + y); }), decodePng},
        {"pic.gif", encodeGif(picture), decodeGif},
        {"inter.gif", makeGif(20, 12, {24, 16, 2, 3, true, 1, 0}, pal, index), decodeGif},
        {"rgb.bmp", encodeBmp(picture), decodeBmp},
        {"pal4.bmp", makeBmp(picture, 4, false, pal, index), decodeBmp},
        {"top16.bmp", makeBmp(picture, 16, true), decodeBmp},
        {"rle.bmp", makeRle8Bmp(24, 16, pal, [](int x, int y) { return (x / 3 + y) % 5; }), decodeBmp},
        {"lzw.tif", makeTiff(folder.file("a.tif"), 24, 16, {3, 8, COMPRESSION_LZW, false, 0}, channel), decodeTiff},
        {"tiled.tif", makeTiff(folder.file("b.tif"), 40, 20, {3, 8, COMPRESSION_ADOBE_DEFLATE, false, 16}, channel),
         decodeTiff},
        {"grey16.tif", makeTiff(folder.file("c.tif"), 24, 16, {1, 16, COMPRESSION_NONE, false, 0}, channel), decodeTiff},
        {"pal.tif", makeTiff(folder.file("d.tif"), 24, 16, {1, 8, COMPRESSION_PACKBITS, true, 0}, channel), decodeTiff},
        {"small.dng", makeDng(folder.file("e.dng"), 32, 24, [](int x, int y) { return unsigned(x * 900 + y * 300); }),
         decodeRaw},
    };
    return out;
}

// Deterministic damage: cut lengths spread over the file, and single flipped bits, half of them
// in the first 200 bytes where the headers are.
std::vector<Bytes> damagedCopies(const Bytes& good)
{
    std::vector<Bytes> out;
    const std::size_t n = good.size();
    for (std::size_t len : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(4), std::size_t(8),
                            std::size_t(13), std::size_t(24), std::size_t(40), std::size_t(64), n / 4, n / 2,
                            3 * n / 4, n - 16, n - 2, n - 1})
        if (len < n) out.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(len));
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ n;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    for (int k = 0; k < 24; ++k) {
        Bytes copy = good;
        const std::size_t span = k % 2 ? n : std::min<std::size_t>(n, 200);
        copy[next() % span] ^= std::uint8_t(1u << (next() % 8));
        out.push_back(std::move(copy));
    }
    return out;
}

enum class Outcome { Picture, Refused };

Outcome tryDecode(const std::function<Image()>& decode, const std::string& name, const std::string& what)
{
    try {
        const Image img = decode();
        EXPECT_FALSE(img.empty()) << what;
        EXPECT_FALSE(img.isGrey()) << what;
        return Outcome::Picture;
    } catch (const UserError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind(name + " cannot be read: ", 0), 0u) << what << ": " << message;
        EXPECT_EQ(message.back(), '.') << what << ": " << message;
        return Outcome::Refused;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": unexpected exception " << e.what();
    } catch (...) {
        ADD_FAILURE() << what << ": unexpected exception";
    }
    return Outcome::Refused;
}

}  // namespace

TEST(BadInput, DamagedFilesEndInAPictureOrAClearRefusal)
{
    TempFolder folder;
    const auto all = fixtures(folder);
    int cases = 0, pictures = 0, refusals = 0;
    ::testing::internal::CaptureStderr();
    for (const Fixture& f : all) {
        // The intact file decodes, so every damaged copy starts from a real picture.
        EXPECT_EQ(tryDecode([&] { return f.decode(f.bytes, f.name); }, f.name, f.name), Outcome::Picture);
        const auto copies = damagedCopies(f.bytes);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            const std::string what = f.name + " case " + std::to_string(i) + " (" + std::to_string(copies[i].size()) + " bytes)";
            // Straight to the format's decoder, and through the content-based choice.
            const Outcome direct = tryDecode([&] { return f.decode(copies[i], f.name); }, f.name, what);
            tryDecode([&] { return decodePicture(copies[i], f.name); }, f.name, what + " chosen by content");
            ++cases;
            (direct == Outcome::Picture ? pictures : refusals) += 1;
        }
        // Half a file is always reported as truncated, never shown half grey.
        const Bytes half(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(f.bytes.size() / 2));
        try {
            f.decode(half, f.name);
            ADD_FAILURE() << f.name << ": half of the file was decoded";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
        }
    }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "") << "a library printed to the terminal";
    EXPECT_GE(cases, 600);
    EXPECT_GT(refusals, cases / 3);
    EXPECT_GT(pictures, 0);
}

// Inputs the fuzzers found. A camera raw file whose directory entry claims more data than it
// holds inline, so that its value becomes an offset far beyond the file, crashed LibRaw 0.20
// while it read the directory; such files are refused before LibRaw sees them.
TEST(BadInput, RawDirectoryEntriesPointingOutsideTheFileAreRefused)
{
    TempFolder folder;
    const Bytes good = makeDng(folder.file("odd.dng"), 18, 10, [](int x, int y) { return unsigned((x * y * 97) & 0xFFFF); });
    // The entry of `tag` in the first directory (the file is little-endian, as libtiff writes it).
    auto entryOf = [&good](unsigned tag) {
        const std::size_t ifd = good[4] | good[5] << 8 | good[6] << 16 | std::size_t(good[7]) << 24;
        const unsigned entries = good[ifd] | good[ifd + 1] << 8;
        for (unsigned e = 0; e < entries; ++e) {
            const std::size_t at = ifd + 2 + 12 * e;
            if (unsigned(good[at] | good[at + 1] << 8) == tag) return at;
        }
        ADD_FAILURE() << "no tag " << tag;
        return std::size_t(0);
    };
    struct { const char* what; unsigned tag; std::uint8_t count; } cases[] = {
        {"colour filter pattern of 36 bytes", 0x828E, 36},  // the fuzzer's input
        {"colour filter pattern of 200 bytes", 0x828E, 200},
        {"colour matrix of 90 numbers", 0xC621, 90},
    };
    for (const auto& c : cases) {
        Bytes bad = good;
        bad[entryOf(c.tag) + 4] = c.count;
        for (const char* name : {"odd.dng", "odd.nef"}) {
            try {
                decodePicture(bad, name);
                ADD_FAILURE() << c.what << " was decoded";
            } catch (const UserError& e) {
                EXPECT_EQ(std::string(e.what()), std::string(name) + " cannot be read: the file is truncated.") << c.what;
            }
        }
    }
}
