// Helpers of the file tests: a private folder per test, small pictures with known pixels, and
// files written directly with the format libraries in layouts the program's own encoders do
// not produce (16-bit, grey, palette, interlaced, tiled, CMYK ...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/io/codecs.h"
#include "engine/image.h"

namespace veltran::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing delimiter, as current_folder holds it.
    std::string path() const { return path_.string() + "/"; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> names() const;  // sorted

private:
    std::filesystem::path path_;
};

void writeBytes(const std::string& path, ByteView bytes);
Bytes readBytes(const std::string& path);

// A picture whose every pixel differs from its neighbours in all three channels.
Image patternPicture(int width, int height, int seed = 0);
// A picture of exactly `colours` distinct colours (at most 256), in blocks.
Image fewColourPicture(int width, int height, int colours);
// Largest difference of any channel of any pixel; the sizes must agree.
int maxDifference(const Image& a, const Image& b);

// PNG written by libpng: `sample(x, y, channel)` gives the stored sample (palette index,
// grey, red/green/blue/alpha) at the file's bit depth.
struct PngLayout {
    int colour_type = 2;  // PNG_COLOR_TYPE_*
    int bit_depth = 8;
    bool interlaced = false;
    std::vector<Image::Bgr> palette;
};
Bytes makePng(int width, int height, const PngLayout& layout,
              const std::function<unsigned(int x, int y, int channel)>& sample);

// TIFF written by libtiff into a file: samples per pixel 1 or 3, 8 or 16 bits, optional
// palette (8-bit indices), compression, strips or tiles.
struct TiffLayout {
    int samples = 3;
    int bits = 8;
    int compression = 1;  // COMPRESSION_*
    bool palette = false;
    int tile = 0;         // tile side, 0 for strips
};
Bytes makeTiff(const std::string& scratchPath, int width, int height, const TiffLayout& layout,
               const std::function<unsigned(int x, int y, int channel)>& sample);

// A minimal DNG camera raw file written by libtiff: 16-bit samples under a red-green-green-blue
// colour filter, identity colour matrix, neutral white balance; `level(x, y)` gives the sample.
Bytes makeDng(const std::string& scratchPath, int width, int height, const std::function<unsigned(int x, int y)>& level);

// JPEG written by libjpeg in a layout of choice.
enum class JpegLayout { Grey, Progressive, AdobeCmyk };
Bytes makeJpeg(const Image& picture, JpegLayout layout);

// GIF written by giflib: a frame of `frameW` × `frameH` indices at (left, top) on a screen of
// `screenW` × `screenH`, optionally interlaced (rows given in natural order) and with a
// transparent index (-1 for none).
struct GifLayout {
    int screen_width = 0, screen_height = 0;
    int left = 0, top = 0;
    bool interlaced = false;
    int transparent = -1;
    int background = 0;
};
Bytes makeGif(int frameWidth, int frameHeight, const GifLayout& layout, const std::vector<Image::Bgr>& palette,
              const std::function<int(int x, int y)>& index);

// Bitmap files built by hand: `bits` of 1, 4, 8 (palette), 16 (5-5-5), 24 or 32; rows bottom-up
// unless `top_down`.
Bytes makeBmp(const Image& picture, int bits, bool top_down, const std::vector<Image::Bgr>& palette = {},
              const std::function<int(int x, int y)>& index = {});

// An 8-bit run-length coded bitmap: each row as runs of equal indices, then end of row; the
// picture ends with the end-of-bitmap code.
Bytes makeRle8Bmp(int width, int height, const std::vector<Image::Bgr>& palette, const std::function<int(int x, int y)>& index);

}  // namespace veltran::testing
