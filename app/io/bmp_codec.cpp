// Windows bitmap files, read and written by hand: 1, 4 and 8 bits with a palette (also run-length
// coded), 16 and 32 bits with or without channel masks, 24 bits; rows bottom-up or top-down.
// Written as uncompressed 24-bit bottom-up files.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "app/io/codecs.h"

namespace veltran {

namespace {

// Compression codes as stored in the info header. Codes 4 and 5, which in the BMP format hold
// embedded JPEG or PNG data, are refused below.
enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Little-endian reads at a byte offset; le32 is built from two le16 reads.
std::uint32_t le16(ByteView b, std::size_t at) { return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8; }
std::uint32_t le32(ByteView b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// One channel described by a bit mask, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    // shift is the number of zero bits below the mask, and max is the largest value of the field.
    // A zero mask leaves max at 0, and that channel then reads as 0.
    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (!m) return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    std::uint8_t operator()(std::uint32_t v) const
    {
        if (!max) return 0;
        // Scales with rounding. For mask 0x03E0 (shift 5, max 31), a field of 31 gives 255 and a
        // field of 16 gives (16*255+15)/31 = 132.
        return std::uint8_t((std::uint64_t((v & mask) >> shift) * 255 + max / 2) / max);
    }
};

// Everything readHeader finds out that the pixel readers need.
struct Header {
    // These are 64-bit so that negating the most negative 32-bit height cannot overflow.
    std::int64_t width = 0, height = 0;
    bool top_down = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t masks[3] = {};  // red, green, blue
    std::vector<Image::Bgr> palette;
    std::size_t pixels = 0;      // offset of the pixel data
};

Header readHeader(ByteView f, const std::string& name)
{
    // The 18 bytes are the 14-byte file header plus the 4-byte info header size. A short file that
    // starts with "BM" is reported as truncated, anything else as not a bitmap.
    if (f.size() < 18 || f[0] != 'B' || f[1] != 'M') {
        if (f.size() >= 2 && f[0] == 'B' && f[1] == 'M') throwUnreadable(name, "the file is truncated");
        throwUnreadable(name, "the file is not a bitmap picture");
    }
    Header h;
    h.pixels = le32(f, 10);
    const std::uint32_t info_size = le32(f, 14);
    const std::size_t info = 14;
    // Info header sizes outside 12..4096 are taken as damage.
    if (info_size < 12 || info_size > 4096) throwUnreadable(name, "the bitmap header is damaged");
    if (f.size() < info + info_size) throwUnreadable(name, "the file is truncated");

    std::size_t palette_at = info + info_size;
    int palette_entry = 4;
    std::uint32_t colours_used = 0;
    if (info_size == 12) {  // the old OS/2 core header
        // The core header has 16-bit unsigned sizes, no compression field and 3-byte palette
        // entries.
        h.width = le16(f, info + 4);
        h.height = le16(f, info + 6);
        h.bits = int(le16(f, info + 10));
        palette_entry = 3;
    } else {
        if (info_size < 40) throwUnreadable(name, "the bitmap header is damaged");
        // Sizes are signed 32-bit here, and a negative height marks rows stored top-down.
        h.width = std::int32_t(le32(f, info + 4));
        h.height = std::int32_t(le32(f, info + 8));
        h.bits = int(le16(f, info + 14));
        h.compression = le32(f, info + 16);
        colours_used = le32(f, info + 32);
        if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
            // Masks follow a 40-byte header; later headers carry them inside.
            const std::size_t at = info + 40;
            // With a 40-byte header the masks sit between the header and the palette, so the
            // palette moves by three masks, or by four when there is an alpha mask.
            if (info_size == 40) palette_at += h.compression == kBitFields ? 12 : 16;
            if (f.size() < at + 12) throwUnreadable(name, "the file is truncated");
            for (int i = 0; i < 3; ++i) h.masks[i] = le32(f, at + 4 * std::size_t(i));
        }
    }
    // Example: a height of -100 becomes 100 with top_down set.
    if (h.height < 0) h.top_down = true, h.height = -h.height;
    checkPictureSize(name, h.width, h.height);

    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    const bool masked = h.compression == kBitFields || h.compression == kAlphaBitFields;
    // These are the accepted pairs of compression and bit depth. Any other pair is refused: with
    // the compression message when the code is above 6 or is 4 or 5, otherwise with the bit-depth
    // message.
    const bool bits_fit = (h.compression == kRgb && (h.bits == 1 || h.bits == 4 || h.bits == 8 ||
                                                     h.bits == 16 || h.bits == 24 || h.bits == 32)) ||
                          (h.compression == kRle8 && h.bits == 8) || (h.compression == kRle4 && h.bits == 4) ||
                          (masked && (h.bits == 16 || h.bits == 32));
    if (!bits_fit) {
        if (h.compression > kAlphaBitFields || h.compression == 4 || h.compression == 5)
            throwUnreadable(name, "this kind of bitmap compression is not supported");
        throwUnreadable(name, "bitmaps of " + std::to_string(h.bits) + " bits per pixel are not supported");
    }
    // Run-length files are read only bottom-up.
    if (rle && h.top_down) throwUnreadable(name, "the bitmap header is damaged");
    // Uncompressed 16- and 32-bit pictures get default masks: 5 bits per channel with the top bit
    // unused, or 8 bits per channel with the top byte unused.
    if (h.compression == kRgb && h.bits == 16) {  // 5 bits per channel
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (h.compression == kRgb && h.bits == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0x00FF00, h.masks[2] = 0x0000FF;
    }

    if (h.bits <= 8) {
        // The palette has colours_used entries, or 2^bits when that field is 0, but never more
        // than 2^bits. An 8-bit file announcing 300 colours reads 256.
        std::size_t count = colours_used ? colours_used : std::size_t(1) << h.bits;
        count = std::min<std::size_t>(count, std::size_t(1) << h.bits);
        const std::size_t available = palette_at < f.size() ? (f.size() - palette_at) / std::size_t(palette_entry) : 0;
        if (available < count) throwUnreadable(name, "the file is truncated");
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = palette_at + i * std::size_t(palette_entry);
            // Only the first three bytes of each entry are kept, in the file's blue-green-red
            // order.
            h.palette.push_back({f[at], f[at + 1], f[at + 2]});
        }
    }
    // Keeps the pixel offset inside the file, which the size subtraction in readUncompressed
    // relies on.
    if (h.pixels >= f.size()) throwUnreadable(name, "the file is truncated");
    return h;
}

Image::Bgr paletteColour(const Header& h, std::uint32_t index)
{
    // An index past the palette gives a default-constructed colour instead of reading outside the
    // palette.
    return index < h.palette.size() ? h.palette[index] : Image::Bgr{};
}

void readUncompressed(ByteView f, const Header& h, Image& out, const std::string& name)
{
    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits take 9 bytes, padded to 12.
    const std::size_t row_size = ((std::size_t(h.width) * std::size_t(h.bits) + 31) / 32) * 4;
    // Some writers leave out the padding of the last row; its pixels are all that is needed.
    const std::size_t last_row = (std::size_t(h.width) * std::size_t(h.bits) + 7) / 8;
    // All rows but the last are counted with their padding, the last one without it. Four rows of
    // that example need 3*12 + 9 = 45 bytes.
    if (f.size() - h.pixels < row_size * std::size_t(h.height - 1) + last_row)
        throwUnreadable(name, "the file is truncated");
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    for (int y = 0; y < out.height(); ++y) {
        // A bottom-up file stores the picture's last row first, so output row y reads file row
        // height-1-y.
        const std::uint8_t* src = f.data() + h.pixels + row_size * std::size_t(h.top_down ? y : out.height() - 1 - y);
        std::uint8_t* dst = out.row(y);
        for (int x = 0; x < out.width(); ++x, dst += 3) {
            Image::Bgr c;
            switch (h.bits) {
            // In 1- and 4-bit rows, the leftmost pixel sits in the most significant bits of each
            // byte.
            case 1: c = paletteColour(h, (src[x >> 3] >> (7 - (x & 7))) & 1); break;
            case 4: c = paletteColour(h, (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15); break;
            case 8: c = paletteColour(h, src[x]); break;
            case 24: c = {src[3 * x], src[3 * x + 1], src[3 * x + 2]}; break;
            case 16: {
                // 16- and 32-bit values are read little-endian at the row's absolute offset in the
                // file, then split by the masks.
                const std::uint32_t v = le16(f, std::size_t(src - f.data()) + 2 * std::size_t(x));
                c = {blue(v), green(v), red(v)};
                break;
            }
            default: {
                const std::uint32_t v = le32(f, std::size_t(src - f.data()) + 4 * std::size_t(x));
                c = {blue(v), green(v), red(v)};
            }
            }
            // The output keeps blue-green-red byte order.
            dst[0] = c.b, dst[1] = c.g, dst[2] = c.r;
        }
    }
}

// Run-length coded 4- and 8-bit bitmaps; pixels the code skips keep palette colour 0.
void readRunLength(ByteView f, const Header& h, Image& out, const std::string& name)
{
    const bool four = h.compression == kRle4;
    const Image::Bgr first = paletteColour(h, 0);
    // The picture is filled with palette colour 0 first, and pixels the code skips keep it.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, first);
    auto put = [&](std::int64_t x, std::int64_t y, std::uint32_t index) {
        // Pixels beyond the width or height are dropped. y counts rows from the bottom, the order
        // in which run-length files are stored.
        if (x < out.width() && y < out.height()) out.setPixel(int(x), out.height() - 1 - int(y), paletteColour(h, index));
    };
    std::size_t p = h.pixels;
    std::int64_t x = 0, y = 0;
    // Each code is checked against the bytes left before it is read, so a cut-off file throws
    // instead of reading past the end.
    auto need = [&](std::size_t n) {
        if (f.size() - p < n) throwUnreadable(name, "the file is truncated");
    };
    while (y < out.height()) {
        need(2);
        const std::uint32_t a = f[p], b = f[p + 1];
        p += 2;
        if (a > 0) {  // a run of a pixels
            // In 4-bit runs the two nibbles of b alternate, high first: a=3 with b=0x12 gives
            // indices 1, 2, 1.
            for (std::uint32_t i = 0; i < a; ++i, ++x) put(x, y, four ? ((i & 1) ? b & 15 : b >> 4) : b);
        } else if (b == 0) {  // end of row
            x = 0, ++y;
        } else if (b == 1) {  // end of picture
            break;
        } else if (b == 2) {  // move
            need(2);
            // The move offsets are unsigned bytes, so x and y can only grow.
            x += f[p], y += f[p + 1];
            p += 2;
        } else {  // b literal pixels, padded to a 16-bit boundary
            // A 4-bit literal of 5 pixels takes 3 bytes, padded to 4.
            const std::size_t bytes = four ? (b + 1) / 2 : b;
            need(bytes + (bytes & 1));
            for (std::uint32_t i = 0; i < b; ++i, ++x)
                put(x, y, four ? ((i & 1) ? f[p + i / 2] & 15 : f[p + i / 2] >> 4) : f[p + i]);
            p += bytes + (bytes & 1);
        }
    }
}

// Little-endian writers that mirror le16 and le32.
void putLe16(Bytes& b, std::uint32_t v) { b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8)); }
void putLe32(Bytes& b, std::uint32_t v) { putLe16(b, v & 0xFFFF), putLe16(b, v >> 16); }

}  // namespace

Image decodeBmp(ByteView file, const std::string& name)
{
    // Empty input is reported before the header is examined, with its own message.
    if (file.empty()) throwUnreadable(name, "the file is empty");
    const Header h = readHeader(file, name);
    Image out(int(h.width), int(h.height));
    if (h.compression == kRle8 || h.compression == kRle4)
        readRunLength(file, h, out, name);
    else
        readUncompressed(file, h, out, name);
    return out;
}

Bytes encodeBmp(const Image& image)
{
    if (image.empty()) throw UserError("An empty picture cannot be written as a bitmap file.");
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, written as 16.
    const std::size_t row_size = (std::size_t(image.width()) * 3 + 3) & ~std::size_t(3);
    const std::size_t data_size = row_size * std::size_t(image.height());
    // The file size field is 32 bits wide and includes the 54 header bytes.
    if (data_size > std::numeric_limits<std::uint32_t>::max() - 54)
        throw UserError("The picture is too large for a bitmap file (at most 4 gigabytes).");
    Bytes out;
    out.reserve(54 + data_size);
    out.push_back('B'), out.push_back('M');
    // The file header holds the total size, two zero reserved words and pixel offset 54; a 40-byte
    // info header follows.
    putLe32(out, std::uint32_t(54 + data_size));
    putLe32(out, 0);
    putLe32(out, 54);
    putLe32(out, 40);
    putLe32(out, std::uint32_t(image.width()));
    putLe32(out, std::uint32_t(image.height()));  // positive: bottom-up
    putLe16(out, 1);
    putLe16(out, 24);
    putLe32(out, kRgb);
    putLe32(out, std::uint32_t(data_size));
    putLe32(out, 2835), putLe32(out, 2835);  // 72 dots per inch
    // There is no palette, so the counts of used and important colours are 0.
    putLe32(out, 0), putLe32(out, 0);
    std::vector<std::uint8_t> scratch;
    // Rows go out bottom first to match the positive height. Grey rows are expanded by bgrRow, and
    // each row gets zero padding.
    for (int y = image.height() - 1; y >= 0; --y) {
        const std::uint8_t* row = bgrRow(image, y, scratch);
        out.insert(out.end(), row, row + std::size_t(image.width()) * 3);
        out.resize(out.size() + row_size - std::size_t(image.width()) * 3, 0);
    }
    return out;
}

}  // namespace veltran
