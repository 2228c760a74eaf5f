// The picture codecs, one per file format, each working on the whole file held in memory.
// Decoders deliver the program's 24-bit blue-green-red picture and report every fault as a
// UserError that names the file and the reason; encoders turn a picture into file bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/image.h"

namespace veltran {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Ends the current command with UnreadableFile: "<name> cannot be read: <reason>."
[[noreturn]] void throwUnreadable(const std::string& name, const std::string& reason);
// Refuses a size announced by a file header before anything of that size is allocated
// (the bounds of engine/image.h).
void checkPictureSize(const std::string& name, std::int64_t width, std::int64_t height);

// Decoders. `name` is the file's bare name, used in messages only. `spare` is a picture whose
// memory the result may take over (a series decoded frame after frame then allocates once).
Image decodeJpeg(ByteView file, const std::string& name);
Image decodeJpeg(ByteView file, const std::string& name, Image&& spare, const RowDone& rowDone = {});
Image decodePng(ByteView file, const std::string& name);
Image decodeGif(ByteView file, const std::string& name);  // the first frame
Image decodeBmp(ByteView file, const std::string& name);
Image decodeTiff(ByteView file, const std::string& name);  // the first page
Image decodeRaw(ByteView file, const std::string& name);   // camera raw through LibRaw

// Whether a TIFF-structured file (TIFF, DNG, CR2, NEF) lost its first directory, or data the
// directory points to, at its end.
bool tiffDirectoryCutOff(ByteView file);

// decodeRaw's failure when LibRaw does not recognise the bytes at all, so that a plain TIFF
// named like a raw file can still be read as TIFF.
class NotARawFile : public UnreadableFile {
public:
    using UnreadableFile::UnreadableFile;
};

// Encoders. Grey pictures are written as colour pictures with equal channels.
struct JpegSettings {
    int quality = 90;  // baseline tables, 4:2:0 colour, not progressive
    ByteView icc = {};  // colour profile to embed (APP2 markers); empty: none
};
Bytes encodeJpeg(const Image& image, const JpegSettings& settings = {});
Bytes encodePng(const Image& image, ByteView icc = {});  // 24-bit colour; icc: profile to embed
Bytes encodeGif(const Image& image);  // reduced to at most 256 colours (gif_palette.h)
Bytes encodeBmp(const Image& image);  // uncompressed 24-bit, bottom-up

// One row of a picture as blue-green-red bytes: the row itself for colour pictures, otherwise
// expanded into `scratch`.
const std::uint8_t* bgrRow(const Image& image, int y, std::vector<std::uint8_t>& scratch);

}  // namespace veltran
