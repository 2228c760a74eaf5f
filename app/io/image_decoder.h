// Choosing the decoder for a picture file: by its content, since users rename files freely,
// falling back on the extension when the content is not recognised.
#pragma once

#include <string>

#include "app/io/codecs.h"

namespace veltran {

enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp, Tiff, Raw };

// The format the first bytes announce (Tiff also for TIFF-based raw files).
PictureFormat sniffFormat(ByteView file);
// The format the (case-insensitive) extension names; ".jps" is a JPEG file.
PictureFormat formatByExtension(const std::string& name);

// Decodes a file held in memory; `name` gives the extension and the name used in messages.
// `spare`: a picture whose memory the result may take over. `rowDone` hears of every row of
// the picture, as it is decoded where the format allows, else once the picture is whole.
Image decodePicture(ByteView file, const std::string& name, Image&& spare = Image(), const RowDone& rowDone = {});
// Reads and decodes a file; every failure is a UserError naming the file.
Image decodePictureFile(const std::string& path, Image&& spare = Image(), const RowDone& rowDone = {});

}  // namespace veltran
