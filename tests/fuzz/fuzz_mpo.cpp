// Fuzz target: the MPO splitter's segment scan. Every picture it cuts out starts with a JPEG
// start marker and is no longer than the file plus the segments it adds to a picture's head.
// The same bytes as both sources of the MPO writer: refused, or an MPO file of the two heads,
// the two multi-picture segments and at most the two sources.
#include "depth3d/mpo_split.h"
#include "depth3d/mpo_write.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const veltran::Bytes file(data, data + size);
    const auto parts = veltran::mpoparts(file);
    if (parts.size() > 2) veltran::fuzz::finding("more than two pictures in an MPO file");
    for (const auto& part : parts) {
        if (part.size() < 2 || part[0] != 0xFF || part[1] != 0xD8) veltran::fuzz::finding("a part without a start marker");
        if (part.size() > size + 2 * 65536 + 64) veltran::fuzz::finding("a part larger than the file allows");
    }
    try {
        const veltran::Bytes mpo = veltran::fusempobytes(file, file, "a.jpg", "b.jpg");
        if (mpo.size() > 2 * veltran::kMpoHeadSize + 191 + 128 + 2 * size) veltran::fuzz::finding("an MPO file too large");
        if (veltran::mpoparts(mpo).empty()) veltran::fuzz::finding("an MPO file without a picture");
    } catch (const veltran::UserError&) {
    }
    return 0;
}
