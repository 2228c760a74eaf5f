// Fuzz target: the GIF decoder (giflib behind it): the first frame, given any bytes.
#include "app/io/codecs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    veltran::fuzz::pictureOrRefusal("f.gif", [&] { return veltran::decodeGif({data, size}, "f.gif"); });
    return 0;
}
