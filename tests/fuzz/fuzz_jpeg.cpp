// Fuzz target: the JPEG decoder (libjpeg-turbo behind it), given any bytes.
#include "app/io/codecs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    veltran::fuzz::pictureOrRefusal("f.jpg", [&] { return veltran::decodeJpeg({data, size}, "f.jpg"); });
    return 0;
}
