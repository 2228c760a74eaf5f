// Fuzz target: the camera raw decoder (LibRaw behind it), given any bytes.
#include "app/io/codecs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    veltran::fuzz::pictureOrRefusal("f.dng", [&] { return veltran::decodeRaw({data, size}, "f.dng"); });
    return 0;
}
