// TIFF files through libtiff: the first page, whatever its compression, bit depth (8 or 16) and
// colour layout (colour, grey, palette, YCbCr, CMYK), delivered as 24-bit blue-green-red
// through libtiff's RGBA reader, rows in stored order.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <tiffio.h>

#include "app/io/codecs.h"

namespace veltran {

namespace {

// A strip or tile buffer larger than this comes from a damaged header, not a real picture.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t(4) << 30;

struct TiffSource {
    ByteView file;
    std::uint64_t pos = 0;
    bool ran_out_of_data = false;
    char message[300] = {};
};

extern "C" tmsize_t readTiff(thandle_t handle, void* target, tmsize_t size)
{
    auto* src = static_cast<TiffSource*>(handle);
    if (size < 0) return -1;
    const std::uint64_t available = src->pos < src->file.size() ? src->file.size() - src->pos : 0;
    const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(size), available);
    if (n < std::uint64_t(size)) src->ran_out_of_data = true;
    if (n) std::memcpy(target, src->file.data() + src->pos, n);
    src->pos += n;
    return tmsize_t(n);
}

extern "C" tmsize_t writeTiff(thandle_t, void*, tmsize_t) { return -1; }

extern "C" toff_t seekTiff(thandle_t handle, toff_t offset, int whence)
{
    auto* src = static_cast<TiffSource*>(handle);
    const std::uint64_t base = whence == SEEK_CUR ? src->pos : whence == SEEK_END ? src->file.size() : 0;
    src->pos = base + offset;
    return src->pos;
}

extern "C" int closeTiff(thandle_t) { return 0; }
extern "C" toff_t sizeTiff(thandle_t handle) { return static_cast<TiffSource*>(handle)->file.size(); }
// The file is already in memory: libtiff reads strips straight from it.
extern "C" int mapTiff(thandle_t handle, void** base, toff_t* size)
{
    auto* src = static_cast<TiffSource*>(handle);
    *base = const_cast<std::uint8_t*>(src->file.data());
    *size = src->file.size();
    return 1;
}
extern "C" void unmapTiff(thandle_t, void*, toff_t) {}

// The first error is the one that explains the failure; later ones follow from it.
extern "C" int onTiffError(TIFF*, void* user, const char*, const char* format, va_list args)
{
    auto* src = static_cast<TiffSource*>(user);
    if (!src->message[0]) std::vsnprintf(src->message, sizeof src->message, format, args);
    return 1;
}

extern "C" int onTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OpenOptions {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    ~OpenOptions() { TIFFOpenOptionsFree(options); }
};

struct TiffFile {
    TIFF* tif = nullptr;
    ~TiffFile()
    {
        if (tif) TIFFClose(tif);
    }
};

struct RgbaReader {
    TIFFRGBAImage image{};
    bool begun = false;
    ~RgbaReader()
    {
        if (begun) TIFFRGBAImageEnd(&image);
    }
};

std::uint64_t readNumber(ByteView f, std::size_t at, int bytes, bool big_endian)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint64_t(f[at + std::size_t(i)]) << (8 * (big_endian ? bytes - 1 - i : i));
    return v;
}

std::uint64_t typeSize(unsigned type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
    }
}

// Whether the pixel data of some strip or tile lies beyond the end of the data.
bool pixelsCutOff(TIFF* tif, std::uint64_t size)
{
    const std::uint32_t n = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i), count = TIFFGetStrileByteCount(tif, i);
        if (offset > size || count > size - offset) return true;
    }
    return false;
}

}  // namespace

// libtiff writes the directory after the pixels, so a file cut short loses it, or loses data
// its entries point to (a missing colour map would silently turn a palette picture grey).
bool tiffDirectoryCutOff(ByteView f)
{
    if (f.size() < 8) return true;
    const bool big_endian = f[0] == 'M';
    const bool big_tiff = readNumber(f, 2, 2, big_endian) == 43;
    if (big_tiff && f.size() < 16) return true;
    const std::uint64_t at = big_tiff ? readNumber(f, 8, 8, big_endian) : readNumber(f, 4, 4, big_endian);
    const std::uint64_t count_size = big_tiff ? 8 : 2, entry_size = big_tiff ? 20 : 12, inline_size = big_tiff ? 8 : 4;
    if (at > f.size() || f.size() - at < count_size) return true;
    const std::uint64_t entries = readNumber(f, std::size_t(at), int(count_size), big_endian);
    if (entries > (f.size() - at - count_size) / entry_size) return true;
    for (std::uint64_t e = 0; e < entries; ++e) {
        const std::size_t entry = std::size_t(at + count_size + e * entry_size);
        const std::uint64_t type = readNumber(f, entry + 2, 2, big_endian);
        const std::uint64_t count = readNumber(f, entry + 4, big_tiff ? 8 : 4, big_endian);
        const std::uint64_t size = typeSize(unsigned(type));
        if (size == 0 || count > (std::uint64_t(1) << 40) / size || count * size <= inline_size) continue;
        const std::uint64_t offset = readNumber(f, entry + (big_tiff ? 12 : 8), int(inline_size), big_endian);
        if (offset > f.size() || count * size > f.size() - offset) return true;
    }
    return false;
}

namespace {

[[noreturn]] void failTiff(const TiffSource& src, const std::string& name)
{
    if (src.ran_out_of_data) throwUnreadable(name, "the file is truncated");
    if (!src.message[0]) throwUnreadable(name, "the file is damaged");
    throwUnreadable(name, std::string("the file is damaged (") + src.message + ")");
}

}  // namespace

Image decodeTiff(ByteView file, const std::string& name)
{
    if (file.empty()) throwUnreadable(name, "the file is empty");
    TiffSource src{file};
    OpenOptions options;
    if (!options.options) throwUnreadable(name, "there is not enough memory");
    TIFFOpenOptionsSetErrorHandlerExtR(options.options, onTiffError, &src);
    TIFFOpenOptionsSetWarningHandlerExtR(options.options, onTiffWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.options, kMaxSingleAllocation);

    if (tiffDirectoryCutOff(file)) throwUnreadable(name, "the file is truncated");
    TiffFile t;
    t.tif = TIFFClientOpenExt(name.c_str(), "r", &src, readTiff, writeTiff, seekTiff, closeTiff, sizeTiff,
                              mapTiff, unmapTiff, options.options);
    if (!t.tif) {
        if (src.ran_out_of_data) throwUnreadable(name, "the file is truncated");
        throwUnreadable(name, std::string("the file is not a valid TIFF picture (") + src.message + ")");
    }
    if (pixelsCutOff(t.tif, file.size())) src.ran_out_of_data = true;

    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(t.tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t.tif, TIFFTAG_IMAGELENGTH, &height))
        failTiff(src, name);
    checkPictureSize(name, width, height);

    char why[1024] = {};
    if (!TIFFRGBAImageOK(t.tif, why))
        throwUnreadable(name, std::string("this kind of TIFF picture is not supported (") + why + ")");
    RgbaReader reader;
    if (!TIFFRGBAImageBegin(&reader.image, t.tif, 1 /* stop on the first damaged strip */, why)) {
        if (src.ran_out_of_data || src.message[0]) failTiff(src, name);
        throwUnreadable(name, std::string("this kind of TIFF picture is not supported (") + why + ")");
    }
    reader.begun = true;
    // Rows come in the order the file stores them, as in every other format: the orientation
    // tag travels with the camera data into the results and tells viewers how to turn them.
    // (libtiff would otherwise flip by the tag, and mirror pictures of the turned orientations.)
    reader.image.req_orientation = ORIENTATION_TOPLEFT;
    reader.image.orientation = ORIENTATION_TOPLEFT;

    std::vector<std::uint32_t> raster(std::size_t(width) * height);
    if (!TIFFRGBAImageGet(&reader.image, raster.data(), width, height)) failTiff(src, name);

    Image out(static_cast<int>(width), static_cast<int>(height));
    for (int y = 0; y < out.height(); ++y) {
        const std::uint32_t* p = &raster[std::size_t(y) * width];
        std::uint8_t* d = out.row(y);
        for (std::uint32_t x = 0; x < width; ++x, d += 3) {
            d[0] = std::uint8_t(TIFFGetB(p[x]));
            d[1] = std::uint8_t(TIFFGetG(p[x]));
            d[2] = std::uint8_t(TIFFGetR(p[x]));
        }
    }
    return out;
}

}  // namespace veltran
