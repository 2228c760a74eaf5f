// Writes the starting corpus of every fuzz target into one folder per target: small valid files
// of many layouts made by the program's own encoders and the format libraries (the same makers
// the file tests use), MPO files assembled from them, settings files and command lines.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>
#include <tiffio.h>

#include "app/io/io_test_support.h"
#include "support/camera_files.h"

namespace fs = std::filesystem;
using namespace veltran;
using namespace veltran::testing;

namespace {

// One file of a target's corpus: its name inside the target's folder and the exact bytes written
// there.
struct Seed {
    std::string name;
    Bytes bytes;
};

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Creates the folder and any missing parents, then writes each seed in list order; a file with the
// same name is truncated and overwritten.
void writeSeeds(const fs::path& folder, const std::vector<Seed>& seeds)
{
    fs::create_directories(folder);
    for (const Seed& s : seeds) {
        std::ofstream out(folder / s.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(s.bytes.data()), std::streamsize(s.bytes.size()));
        // One check covers both a failed open and a failed write, because a stream that failed to
        // open makes write do nothing and stays failed; files written before the failure remain.
        if (!out) throw std::runtime_error("cannot write " + (folder / s.name).string());
    }
}

// An MPO file as cameras write it: the first picture carries an Exif and a multi-picture
// segment after its JFIF segment, the second follows its end marker.
Bytes mpoOf(const Bytes& first, const Bytes& second)
{
    // Builds an APPn segment: FF, the code, a two-byte big-endian length that counts itself, the
    // id and eight 0x11 bytes; for "MPF\0" the length is 2 + 4 + 8 = 14, so the bytes are 00 0E,
    // and the high byte stays 0 only while the id is short.
    auto segment = [](std::uint8_t code, const std::string& id) {
        Bytes b{0xFF, code, 0, std::uint8_t(2 + id.size() + 8)};
        b.insert(b.end(), id.begin(), id.end());
        b.insert(b.end(), 8, 0x11);
        return b;
    };
    // Precondition: `first` has at least 20 bytes and its start marker plus JFIF segment end
    // exactly at byte 20, otherwise the new segments land inside another segment.
    Bytes out(first.begin(), first.begin() + 20);  // start marker and the JFIF segment
    // The Exif segment goes in before the multi-picture one; the std::string lengths keep the
    // embedded zero bytes of each id.
    for (const Bytes& s : {segment(0xE1, std::string("Exif\0\0", 6)), segment(0xE2, std::string("MPF\0", 4))})
        out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), first.begin() + 20, first.end());
    // The second picture is appended whole, with its own start marker; an empty `second` yields a
    // one-picture file that still carries both segments.
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

// Joins the arguments with single zero bytes, with none leading or trailing: {"a", "bc"} gives
// 'a', 0, 'b', 'c'. An empty list gives no bytes.
Bytes arguments(std::initializer_list<std::string> args)
{
    Bytes out;
    for (const auto& a : args) {
        // The separator goes only between arguments, so an empty first argument adds nothing while
        // a later empty one still adds its zero byte.
        if (!out.empty()) out.push_back(0);
        out.insert(out.end(), a.begin(), a.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output root, is accepted; anything else exits with status 2 before
    // any file is made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    // The TIFF and DNG makers write through a file path; their files go into this folder, which
    // lasts for all of main, and only the returned bytes become seeds.
    TempFolder scratch;
    const Image picture = patternPicture(24, 16);
    const Image few = fewColourPicture(32, 20, 6);
    // Five palette entries, and `index` gives (x + 3y) mod 5, so every index is 0 to 4 and in
    // range; at x = 1, y = 1 it is 4.
    const auto pal = std::vector<Image::Bgr>{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 99, 199}};
    auto index = [](int x, int y) { return (x + 3 * y) % 5; };
    // A sample byte for channel c, masked to 0 to 255: at x = 2, y = 1, c = 1 it is 22 + 5 + 70 =
    // 97.
    auto channel = [](int x, int y, int c) { return unsigned(x * 11 + y * 5 + c * 70) & 255; };

    const std::vector<Seed> jpeg = {
        {"base.jpg", encodeJpeg(picture)},
        {"q20.jpg", encodeJpeg(few, JpegSettings{20})},
        {"grey.jpg", makeJpeg(picture, JpegLayout::Grey)},
        {"prog.jpg", makeJpeg(picture, JpegLayout::Progressive)},
        {"cmyk.jpg", makeJpeg(picture, JpegLayout::AdobeCmyk)},
    };
    const std::vector<Seed> png = {
        {"rgb.png", encodePng(picture)},
        {"pal.png", makePng(24, 16, {PNG_COLOR_TYPE_PALETTE, 4, true, pal}, [&](int x, int y, int) { return unsigned(index(x, y)); })},
        {"grey16.png", makePng(24, 16, {PNG_COLOR_TYPE_GRAY, 16, false, {}}, [](int x, int y, int) { return unsigned(x * 2000 + y); })},
        {"rgba.png", makePng(12, 8, {PNG_COLOR_TYPE_RGB_ALPHA, 8, true, {}}, [&](int x, int y, int c) { return channel(x, y, c); })},
        {"grey1.png", makePng(17, 5, {PNG_COLOR_TYPE_GRAY, 1, false, {}}, [](int x, int y, int) { return unsigned(x + y) & 1; })},
    };
    const std::vector<Seed> gif = {
        {"pic.gif", encodeGif(few)},
        {"inter.gif", makeGif(20, 12, {24, 16, 2, 3, true, 1, 0}, pal, index)},
        {"transparent.gif", makeGif(8, 8, {8, 8, 0, 0, false, 2, 1}, pal, index)},
    };
    const std::vector<Seed> bmp = {
        {"rgb.bmp", encodeBmp(picture)},
        {"pal1.bmp", makeBmp(picture, 1, false, {{0, 0, 0}, {255, 255, 255}}, [](int x, int y) { return (x ^ y) & 1; })},
        {"pal4.bmp", makeBmp(picture, 4, false, pal, index)},
        {"pal8.bmp", makeBmp(picture, 8, true, pal, index)},
        {"top16.bmp", makeBmp(picture, 16, true)},
        {"bgra32.bmp", makeBmp(picture, 32, false)},
        {"rle.bmp", makeRle8Bmp(24, 16, pal, [](int x, int y) { return (x / 3 + y) % 5; })},
    };
    const std::vector<Seed> tiff = {
        {"lzw.tif", makeTiff(scratch.file("a.tif"), 24, 16, {3, 8, COMPRESSION_LZW, false, 0}, channel)},
        {"tiled.tif", makeTiff(scratch.file("b.tif"), 40, 20, {3, 8, COMPRESSION_ADOBE_DEFLATE, false, 16}, channel)},
        {"grey16.tif", makeTiff(scratch.file("c.tif"), 24, 16, {1, 16, COMPRESSION_NONE, false, 0}, channel)},
        {"pal.tif", makeTiff(scratch.file("d.tif"), 24, 16, {1, 8, COMPRESSION_PACKBITS, true, 0}, channel)},
    };
    const std::vector<Seed> raw = {
        {"small.dng", makeDng(scratch.file("e.dng"), 32, 24, [](int x, int y) { return unsigned(x * 900 + y * 300); })},
        {"odd.dng", makeDng(scratch.file("f.dng"), 18, 10, [](int x, int y) { return unsigned((x * y * 97) & 0xFFFF); })},
    };

    // Each format's list goes into a folder named after its target, and the same lists are reused
    // below for the content-based and header targets.
    writeSeeds(root / "jpeg", jpeg);
    writeSeeds(root / "png", png);
    writeSeeds(root / "gif", gif);
    writeSeeds(root / "bmp", bmp);
    writeSeeds(root / "tiff", tiff);
    writeSeeds(root / "raw", raw);
    // The 8×8 JPEG becomes the EXIF thumbnail of camera.jpg and camera.tif; camera.png passes an
    // empty view, so withCameraData adds no thumbnail there.
    const Bytes thumbnail = encodeJpeg(patternPicture(8, 8));
    writeSeeds(root / "metadata",
               {{"camera.jpg", withCameraData(encodeJpeg(picture, JpegSettings{90, testIccProfile()}), thumbnail)},
                {"camera.png", withCameraData(encodePng(picture, testIccProfile()), {})},
                {"camera.tif", withCameraData(makeTiff(scratch.file("g.tif"), 24, 16, {}, channel), thumbnail)}});

    // The content-based choice: the first byte picks the name the file is given (fuzz_picture.cpp
    // lists them); each file once under its own type and once under another.
    std::vector<Seed> picture_seeds, header_seeds;
    // Pairs each format's list with the first byte that names it as its own type, 0 for JPEG up to
    // 5 for raw.
    const std::vector<std::pair<const std::vector<Seed>*, std::uint8_t>> kinds = {
        {&jpeg, 0}, {&png, 1}, {&gif, 2}, {&bmp, 3}, {&tiff, 4}, {&raw, 5}};
    for (const auto& [seeds, own] : kinds)
        for (const Seed& s : *seeds) {
            // The second pick is (own + 7) mod 12: JPEG 0→7, PNG 1→8, GIF 2→9, BMP 3→10, TIFF
            // 4→11, raw 5→0, so every pick is 0 to 11.
            for (std::uint8_t pick : {own, std::uint8_t((own + 7) % 12)}) {
                Bytes b{pick};
                b.insert(b.end(), s.bytes.begin(), s.bytes.end());
                // Prefixing the pick keeps the two copies apart, for example 4_lzw.tif and
                // 11_lzw.tif.
                picture_seeds.push_back({std::to_string(pick) + "_" + s.name, b});
            }
            // The header target gets each file once, without the pick byte; the names do not clash
            // across formats because their extensions differ.
            header_seeds.push_back(s);
        }
    writeSeeds(root / "picture", picture_seeds);
    writeSeeds(root / "header_size", header_seeds);

    // Both pictures are 16×16 patterns made with different third arguments to patternPicture.
    const Bytes left = encodeJpeg(patternPicture(16, 16, 1)), right = encodeJpeg(patternPicture(16, 16, 2));
    // Covers two pictures, one picture with the added segments, a plain JPEG with none, and a
    // baseline first picture followed by a progressive one.
    writeSeeds(root / "mpo", {{"pair.mpo", mpoOf(left, right)}, {"single.mpo", mpoOf(left, {})}, {"plain.jpg", left},
                              {"prog.mpo", mpoOf(left, makeJpeg(picture, JpegLayout::Progressive))}});

    // The settings seeds cover LF and CRLF line ends, a second line, a leading UTF-8 byte order
    // mark and a file with no final newline.
    writeSeeds(root / "settings", {{"unix.ini", text("/home/user/photos/\n")},
                                   {"windows.ini", text("C:\\Photos\\Fly\\\r\nsecond line\r\n")},
                                   {"bom.ini", text("\xEF\xBB\xBF/media/card/DCIM/\n")},
                                   {"bare.ini", text("/tmp/")}});

    // Each seed is a zero-separated argument list; both "--opt value" and "--opt=value" appear,
    // and "--" followed by "-a.jpg" gives a file name that starts with a dash.
    writeSeeds(root / "stack_options",
               {{"plain", arguments({"a.jpg", "b.jpg"})},
                {"stacking", arguments({"--noise", "3", "--patches=-2", "--filter", "7", "--prefer-high", "30",
                                        "--weighted", "20", "--background", "colour:1,2,3", "--slow", "--autoenhance",
                                        "a.jpg", "b.jpg", "c.jpg"})},
                {"output", arguments({"--depthmap", "--export-steps", "--format", "png", "--timestamp",
                                      "--original-name", "--prefix", "xy", "--output-dir", "/tmp", "--", "-a.jpg", "b.jpg"})},
                {"align", arguments({"--align", "2x", "--rotation", "--no-resize", "a.jpg", "b.jpg"})},
                {"align_only", arguments({"--align-only", "--rotation", "a.jpg", "b.jpg"})},
                {"sample", arguments({"--make-sample", "d", "--frames", "4", "--size", "64x48", "--quality", "80",
                                      "--depth-truth"})},
                {"misc", arguments({"--test4", "--decode-only", "--background=last", "a.jpg", "b.jpg"})},
                {"view3d", arguments({"--view3d", "--angles", "10,-5,2.5", "--zaxis", "40", "--seam", "2", "--perspective",
                                      "10", "--viewing-angle", "3", "--distance", "4", "--layout", "panel4",
                                      "--anaglyph", "dubois", "--view-background", "colour:1,2,3", "--stepwise",
                                      "y:5:3", "a.jpg", "b.jpg"})},
                {"colour", arguments({"--method", "colour", "--target", "255,0,0", "--strip", "a.jpg"})},
                {"relief", arguments({"--view3d", "--relief", "3,50,2", "--flip-depth", "--depth-grey", "a.jpg", "b.jpg"})},
                {"hologram", arguments({"--view3d", "--hologram", "colour", "--filter-radius", "3", "--min-contrast", "12",
                                        "--tolerance", "25", "--export-layers", "a.jpg", "b.jpg"})},
                {"view3d_mono", arguments({"--view3d", "--mono", "--layout=separate", "--view-background", "mean-mid",
                                           "a.jpg", "b.jpg"})},
                {"help", arguments({"--help"})},
                {"version", arguments({"--version"})}});
    // The text seed carries the two UTF-8 bytes of a micro sign inside one argument, and the
    // options seed puts options before the command word.
    writeSeeds(root / "batch_options",
               {{"intermediate", arguments({"intermediate", "a.jpg", "b.jpg", "c.jpg"})},
                {"options", arguments({"--format=png", "--output-dir", "/tmp", "intermediate", "--", "-a.jpg", "b.jpg"})},
                {"crop", arguments({"crop", "10,20,300,200", "a.jpg", "b.jpg"})},
                {"text", arguments({"text", "5,5", "100 \xc2\xb5m", "--font", "arial", "--size=14", "--vertical",
                                    "--colour", "255,255,0", "a.jpg"})},
                {"frame", arguments({"frame", "1400,1050", "--colour=0,0,0", "a.jpg"})},
                {"merge", arguments({"merge", "a.jpg", "100,50", "b.jpg", "20,10"})},
                {"help", arguments({"--help"})}});
    // Reached only when every folder was written; a write failure leaves main as an uncaught
    // runtime_error.
    return 0;
}
