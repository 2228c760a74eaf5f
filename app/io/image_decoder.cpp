// The decoder choice: content first, extension second, and camera raw files through LibRaw.
#include "app/io/image_decoder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <utility>

#include "app/io/file_access.h"

namespace veltran {

namespace {

// The length is checked first, so a file shorter than the signature is never read past its end.
bool startsWith(ByteView f, const char* magic, std::size_t n)
{
    return f.size() >= n && std::memcmp(f.data(), magic, n) == 0;
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The cast to unsigned char keeps tolower defined for bytes above 127.
std::string lowerCase(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Only used in error messages; Unknown reads as "not a supported picture".
const char* formatName(PictureFormat f)
{
    switch (f) {
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Bmp: return "bitmap";
    case PictureFormat::Tiff: return "TIFF";
    case PictureFormat::Raw: return "camera raw";
    default: return "supported";
    }
}

// Only the JPEG decoder takes the spare picture and reports rows as it decodes them; the others
// return a finished picture.
Image decodeAs(PictureFormat f, ByteView file, const std::string& name, Image&& spare, const RowDone& rowDone)
{
    switch (f) {
    case PictureFormat::Jpeg: return decodeJpeg(file, name, std::move(spare), rowDone);
    case PictureFormat::Png: return decodePng(file, name);
    case PictureFormat::Gif: return decodeGif(file, name);
    case PictureFormat::Bmp: return decodeBmp(file, name);
    case PictureFormat::Tiff: return decodeTiff(file, name);
    case PictureFormat::Raw: return decodeRaw(file, name);
    default: throwUnreadable(name, "the file is not a picture the program can read");
    }
}

}  // namespace

// Recognises formats by their leading signature bytes; TIFF covers both byte orders, classic and
// BigTIFF. Raw is never reported here, since raw files are recognised by their extension instead.
PictureFormat sniffFormat(ByteView f)
{
    if (startsWith(f, "\xFF\xD8", 2)) return PictureFormat::Jpeg;
    if (startsWith(f, "\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
    if (startsWith(f, "GIF87a", 6) || startsWith(f, "GIF89a", 6)) return PictureFormat::Gif;
    if (startsWith(f, "BM", 2)) return PictureFormat::Bmp;
    if (startsWith(f, "II*\0", 4) || startsWith(f, "MM\0*", 4) || startsWith(f, "II+\0", 4) ||
        startsWith(f, "MM\0+", 4))
        return PictureFormat::Tiff;
    return PictureFormat::Unknown;
}

// Case-insensitive: "IMG.JPG" and "img.jpeg" both give Jpeg.
PictureFormat formatByExtension(const std::string& name)
{
    const std::string n = lowerCase(name);
    if (endsWith(n, ".jpg") || endsWith(n, ".jpeg") || endsWith(n, ".jps")) return PictureFormat::Jpeg;
    if (endsWith(n, ".png")) return PictureFormat::Png;
    if (endsWith(n, ".gif")) return PictureFormat::Gif;
    if (endsWith(n, ".bmp")) return PictureFormat::Bmp;
    if (endsWith(n, ".tif") || endsWith(n, ".tiff")) return PictureFormat::Tiff;
    if (endsWith(n, ".dng") || endsWith(n, ".cr2") || endsWith(n, ".nef")) return PictureFormat::Raw;
    return PictureFormat::Unknown;
}

namespace {

// Every row of a picture decoded as a whole.
Image toldRows(Image picture, const RowDone& rowDone)
{
    // Reports every row after decoding, so callers see the same per-row calls as with a JPEG
    // decoded row by row.
    if (rowDone)
        for (int y = 0; y < picture.height(); ++y) rowDone(picture, y);
    return picture;
}

}  // namespace

Image decodePicture(ByteView file, const std::string& name, Image&& spare, const RowDone& rowDone)
{
    if (file.empty()) throwUnreadable(name, "the file is empty");
    const PictureFormat content = sniffFormat(file);
    const PictureFormat extension = formatByExtension(name);
    // A raw extension with TIFF-like or unrecognised content goes to LibRaw first; if it is not a
    // raw file, TIFF content falls back to the TIFF decoder, while unrecognised content rethrows.
    if (extension == PictureFormat::Raw && (content == PictureFormat::Tiff || content == PictureFormat::Unknown)) {
        try {
            return toldRows(decodeRaw(file, name), rowDone);
        } catch (const NotARawFile&) {
            // A plain TIFF picture under a raw file's name is still a picture.
            if (content != PictureFormat::Tiff) throw;
        }
        return toldRows(decodeTiff(file, name), rowDone);
    }
    // JPEG calls rowDone itself as rows are decoded, so it is not wrapped in toldRows.
    if (content == PictureFormat::Jpeg) return decodeAs(content, file, name, std::move(spare), rowDone);
    // Content decides over the extension: a PNG named ".jpg" still decodes as PNG.
    if (content != PictureFormat::Unknown) return toldRows(decodeAs(content, file, name, std::move(spare), {}), rowDone);
    if (extension == PictureFormat::Unknown) throwUnreadable(name, "the file is not a picture the program can read");
    // The extension only shapes the message: "photo.png" with unrecognised content reports that it
    // is not a PNG picture.
    throwUnreadable(name, std::string("the file is not a ") + formatName(extension) + " picture");
}

Image decodePictureFile(const std::string& path, Image&& spare, const RowDone& rowDone)
{
    // Only the bare name appears in error messages.
    const std::string name = bareName(path);
    try {
        const Bytes file = readWholeFile(path);
        return decodePicture(file, name, std::move(spare), rowDone);
    } catch (const std::bad_alloc&) {
        throwUnreadable(name, "there is not enough memory for the picture");
    }
}

}  // namespace veltran
