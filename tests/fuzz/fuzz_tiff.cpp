// Fuzz target: the TIFF decoder (libtiff behind it): strips, tiles, palettes, 16-bit samples, given any bytes.
#include "app/io/codecs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    veltran::fuzz::pictureOrRefusal("f.tif", [&] { return veltran::decodeTiff({data, size}, "f.tif"); });
    return 0;
}
