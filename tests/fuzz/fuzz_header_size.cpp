// Fuzz target: the picture size a stacking run reads from a file's header before decoding
// anything (JPEG markers, PNG and bitmap headers). A size it gives must be one a picture can have.
#include <sstream>

#include "engine/stacking.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const auto frame = veltran::framesizefromheader(in);
    const int most = veltran::Image::kMaxSide;
    if (frame && (frame->width <= 0 || frame->height <= 0 || frame->width > most || frame->height > most))
        veltran::fuzz::finding("a header size no picture can have");
    return 0;
}
