// The size of a picture file read from its header alone, so a stacking run can refuse a
// series of mixed sizes before it decodes (and changes) anything.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "engine/errors.h"
#include "engine/stacking.h"

namespace veltran {

namespace {

std::string barename(const std::string& path)
{
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

unsigned be16(const std::uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }
std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(be16(p)) << 16 | be16(p + 2); }
unsigned le16(const std::uint8_t* p) { return unsigned(p[1]) << 8 | p[0]; }
std::int32_t le32(const std::uint8_t* p) { return std::int32_t(std::uint32_t(le16(p + 2)) << 16 | le16(p)); }

std::optional<FrameSize> checked(std::int64_t w, std::int64_t h)
{
    if (w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) return std::nullopt;
    return FrameSize{int(w), int(h)};
}

// Walks the JPEG markers up to the first frame header; the thumbnails and metadata before
// it are skipped by their lengths.
std::optional<FrameSize> jpegSize(std::istream& in)
{
    in.seekg(2);
    for (int guard = 0; guard < 10000; ++guard) {
        int c = in.get();
        if (c != 0xFF) return std::nullopt;
        while (c == 0xFF) c = in.get();
        if (c == EOF) return std::nullopt;
        const int marker = c;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;           // no frame header
        std::uint8_t len[2];
        if (!in.read(reinterpret_cast<char*>(len), 2)) return std::nullopt;
        const unsigned length = be16(len);
        if (length < 2) return std::nullopt;
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            std::uint8_t sof[5];
            if (length < 7 || !in.read(reinterpret_cast<char*>(sof), 5)) return std::nullopt;
            return checked(be16(sof + 3), be16(sof + 1));
        }
        in.seekg(length - 2, std::ios::cur);
    }
    return std::nullopt;
}

}  // namespace

std::optional<FrameSize> framesizefromheader(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UnreadableFile(barename(path), "the file cannot be opened");
    return framesizefromheader(in);
}

std::optional<FrameSize> framesizefromheader(std::istream& in)
{
    std::array<std::uint8_t, 32> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto got = in.gcount();
    in.clear();
    const std::uint8_t* h = head.data();
    if (got >= 4 && h[0] == 0xFF && h[1] == 0xD8) return jpegSize(in);
    if (got >= 24 && be32(h) == 0x89504E47u && be32(h + 12) == 0x49484452u)  // PNG signature, IHDR
        return checked(be32(h + 16), be32(h + 20));
    if (got >= 26 && h[0] == 'B' && h[1] == 'M') {
        const std::int32_t header = le32(h + 14);
        if (header == 12) return checked(le16(h + 18), le16(h + 20));
        if (header >= 40) return checked(le32(h + 18), std::abs(std::int64_t(le32(h + 22))));
    }
    // GIF canvases, TIFF pages and raw files are measured when they are decoded.
    return std::nullopt;
}

}  // namespace veltran
