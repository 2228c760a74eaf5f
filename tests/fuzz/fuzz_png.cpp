// Fuzz target: the PNG decoder (libpng and zlib behind it), given any bytes.
#include "app/io/codecs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    veltran::fuzz::pictureOrRefusal("f.png", [&] { return veltran::decodePng({data, size}, "f.png"); });
    return 0;
}
