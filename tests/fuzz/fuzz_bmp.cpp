// Fuzz target: the bitmap decoder, written by hand: every header variant, palettes, run-length codes, given any bytes.
#include "app/io/codecs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    veltran::fuzz::pictureOrRefusal("f.bmp", [&] { return veltran::decodeBmp({data, size}, "f.bmp"); });
    return 0;
}
