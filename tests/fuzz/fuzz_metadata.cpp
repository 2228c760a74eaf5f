// Fuzz target: the camera data of a file (exiv2 behind it), given any bytes, carried into a
// small JPEG result as savejpg carries it.
#include "app/io/codecs.h"
#include "app/io/picture_metadata.h"
#include "engine/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace veltran;
    const PictureMetadata source = readPictureMetadata({data, size}, "f.jpg");
    const PictureMetadata result = resultMetadata(source, 8, 6, true);
    try {
        Image picture(8, 6);
        embedMetadata(encodeJpeg(picture, JpegSettings{90, result.icc}), result);
    } catch (const UserError&) {
        // Data exiv2 read but cannot write back: the result is refused with a message.
    }
    return 0;
}
