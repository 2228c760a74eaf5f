// Fixture writers of the file tests (see io_test_support.h). They use the libraries' plain
// error handling: a fixture that cannot be made is a broken test, not a case to survive.
#include "io_test_support.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

namespace veltran::testing {

// The name joins the process id and a per-process counter, so parallel test processes and several
// fixtures in one process get different folders; remove_all first clears anything left from an
// earlier run that had the same id.
TempFolder::TempFolder()
{
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("veltran-io-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

// Owner permissions are added back first because tests remove write permission, and remove_all
// could not delete the contents without them; the error_code overloads keep the destructor from
// throwing.
TempFolder::~TempFolder()
{
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

// Sorted because directory_iterator gives no fixed order and the tests compare whole vectors.
std::vector<std::string> TempFolder::names() const
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Truncates any existing file; a failed open or a failed write both show up in the stream state
// checked after the write.
void writeBytes(const std::string& path, ByteView bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

// Reads the whole file in binary mode; a file that cannot be opened throws instead of returning
// empty bytes.
Bytes readBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Each channel wraps modulo 256 through the uint8_t cast; seed shifts all three channels, so two
// seeds give different pictures. For example, x=1, y=0 and seed=0 give the values 37, 5 and 29.
Image patternPicture(int width, int height, int seed)
{
    Image img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, {std::uint8_t(x * 37 + y * 11 + seed), std::uint8_t(x * 5 + y * 53 + 2 * seed),
                                std::uint8_t((x ^ y) * 29 + 3 * seed)});
    return img;
}

// Pixels come in 2x2 blocks with index c in [0, colours), so there are at most colours distinct
// values; x=3 and y=2 give c = 1 + 7 = 8.
Image fewColourPicture(int width, int height, int colours)
{
    Image img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int c = ((x / 2) + (y / 2) * 7) % colours;
            img.setPixel(x, y, {std::uint8_t(c * 3), std::uint8_t(255 - c), std::uint8_t(c * 97 % 256)});
        }
    return img;
}

// Largest absolute difference over every pixel and channel; pictures of different sizes throw
// rather than compare.
int maxDifference(const Image& a, const Image& b)
{
    if (a.width() != b.width() || a.height() != b.height()) throw std::runtime_error("sizes differ");
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(p.b - q.b), std::abs(p.g - q.g), std::abs(p.r - q.r)});
        }
    return worst;
}

// ---------------------------------------------------------------------------------------------

namespace {
// libpng write callback that appends each chunk to the Bytes passed as the io pointer.
extern "C" void appendPng(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Nothing to flush, since the output lives in memory.
extern "C" void flushNothing(png_structp) {}

// Samples per pixel for a PNG colour type; a palette image stores one index, and any other type
// falls to 4 as RGBA.
int pngChannels(int colour_type)
{
    switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
    }
}
}  // namespace

// Builds a PNG in memory with the layout's depth, colour type and interlacing; sample(x, y, c)
// supplies each stored value, and libpng does the interlacing from whole rows.
Bytes makePng(int width, int height, const PngLayout& layout,
              const std::function<unsigned(int x, int y, int channel)>& sample)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendPng, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), layout.bit_depth, layout.colour_type,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> plte;
    for (const auto& c : layout.palette) plte.push_back({c.r, c.g, c.b});
    // A PLTE chunk is written only when the layout gives a palette.
    if (!plte.empty()) png_set_PLTE(png, info, plte.data(), int(plte.size()));
    png_write_info(png, info);

    const int channels = pngChannels(layout.colour_type);
    // Bits per row rounded up to whole bytes; for example a 5-pixel grey row at 2 bits is 10 bits,
    // so 2 bytes.
    const std::size_t row_bytes = (std::size_t(width) * channels * layout.bit_depth + 7) / 8;
    // Rows start zeroed, which the sub-byte branch needs because it ORs values into shared bytes.
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height), std::vector<png_byte>(row_bytes));
    for (int y = 0; y < height; ++y) {
        std::size_t bit = 0;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c, bit += std::size_t(layout.bit_depth)) {
                const unsigned v = sample(x, y, c);
                auto& row = rows[std::size_t(y)];
                if (layout.bit_depth == 16) {
                    // 16-bit samples are stored high byte first, as PNG orders them.
                    row[bit / 8] = png_byte(v >> 8), row[bit / 8 + 1] = png_byte(v);
                } else if (layout.bit_depth == 8) {
                    row[bit / 8] = png_byte(v);
                } else {
                    // Depths below 8 pack from the high bit down; at depth 2 and bit offset 2 the
                    // value is shifted left by 8 - 2 - 2 = 4.
                    row[bit / 8] |= png_byte(v << (8 - layout.bit_depth - bit % 8));
                }
            }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Writes a TIFF through libtiff into scratchPath and returns the file's bytes; the scratch file is
// overwritten on each call and left in place.
Bytes makeTiff(const std::string& scratchPath, int width, int height, const TiffLayout& layout,
               const std::function<unsigned(int x, int y, int channel)>& sample)
{
    TIFF* tif = TIFFOpen(scratchPath.c_str(), "w");
    if (!tif) throw std::runtime_error("cannot create " + scratchPath);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(layout.samples));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t(layout.bits));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, std::uint16_t(layout.compression));
    // A palette layout uses palette photometry, three samples use RGB, and anything else is
    // treated as grey with zero as black.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 layout.palette ? PHOTOMETRIC_PALETTE : layout.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    if (layout.palette) {
        std::vector<std::uint16_t> r(256), g(256), b(256);
        // Colormap entries are 16-bit; multiplying by 257 spreads 0..255 over 0..65535, so red
        // rises with the index, green falls, and blue stays fixed.
        for (int i = 0; i < 256; ++i) r[i] = std::uint16_t(i * 257), g[i] = std::uint16_t((255 - i) * 257), b[i] = 0x8080;
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    // fill handles 8-bit and 16-bit samples; any other bit count takes the 8-bit branch.
    const int bytes_per_sample = layout.bits / 8;
    const std::size_t pixel_bytes = std::size_t(layout.samples) * bytes_per_sample;
    auto fill = [&](std::uint8_t* dst, int x, int y) {
        for (int c = 0; c < layout.samples; ++c) {
            const unsigned v = sample(x, y, c);
            if (layout.bits == 16) {
                const std::uint16_t s = std::uint16_t(v);
                std::memcpy(dst + 2 * c, &s, 2);  // native order, as libtiff expects
            } else {
                dst[c] = std::uint8_t(v);
            }
        }
    };
    // A nonzero tile size gives square tiles; otherwise the image is written as strips of
    // scanlines.
    if (layout.tile) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, std::uint32_t(layout.tile));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, std::uint32_t(layout.tile));
        std::vector<std::uint8_t> tile(std::size_t(layout.tile) * layout.tile * pixel_bytes);
        for (int ty = 0; ty < height; ty += layout.tile)
            for (int tx = 0; tx < width; tx += layout.tile) {
                // Each tile is zeroed so the parts that lie past the right or bottom edge are
                // written as zeros.
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = 0; y < layout.tile && ty + y < height; ++y)
                    for (int x = 0; x < layout.tile && tx + x < width; ++x)
                        fill(&tile[(std::size_t(y) * layout.tile + x) * pixel_bytes], tx + x, ty + y);
                TIFFWriteTile(tif, tile.data(), std::uint32_t(tx), std::uint32_t(ty), 0, 0);
            }
    } else {
        // Strips of 5 rows, so a 7-row image needs two strips.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(5));
        std::vector<std::uint8_t> row(std::size_t(width) * pixel_bytes);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) fill(&row[std::size_t(x) * pixel_bytes], x, y);
            TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0);
        }
    }
    TIFFClose(tif);
    return readBytes(scratchPath);
}

// Writes a single-channel, 16-bit, uncompressed colour-filter-array image with DNG tags into
// scratchPath and returns its bytes; level(x, y) gives the raw value at each site.
Bytes makeDng(const std::string& scratchPath, int width, int height, const std::function<unsigned(int x, int y)>& level)
{
    TIFF* tif = TIFFOpen(scratchPath.c_str(), "w");
    if (!tif) throw std::runtime_error("cannot create " + scratchPath);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_MAKE, "Veltran");
    TIFFSetField(tif, TIFFTAG_MODEL, "Test");
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // The whole image goes into one strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(height));
    // The colour filter pattern repeats every 2x2 sites.
    const std::uint16_t repeat[2] = {2, 2};
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    const std::uint8_t pattern[4] = {0, 1, 1, 2};
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    const std::uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Veltran Test");
    const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    const float neutral[3] = {1, 1, 1};
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    const std::uint32_t white = 65535;
    // The white level is the full 16-bit range.
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &white);
    std::vector<std::uint16_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[std::size_t(x)] = std::uint16_t(level(x, y));
        TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0);
    }
    TIFFClose(tif);
    return readBytes(scratchPath);
}

// Encodes with libjpeg into a memory buffer at quality 95; Grey stores one component, Progressive
// stores BGR input with progressive scans, and AdobeCmyk stores four components.
Bytes makeJpeg(const Image& picture, JpegLayout layout)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width());
    cinfo.image_height = JDIMENSION(picture.height());
    switch (layout) {
    case JpegLayout::Grey:
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case JpegLayout::Progressive:
        cinfo.input_components = 3;
        // JCS_EXT_BGR reads each pixel's bytes in blue, green, red order, which matches how the
        // row is filled below.
        cinfo.in_color_space = JCS_EXT_BGR;
        break;
    case JpegLayout::AdobeCmyk:
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        break;
    }
    jpeg_set_defaults(&cinfo);
    if (layout == JpegLayout::AdobeCmyk) jpeg_set_colorspace(&cinfo, JCS_CMYK);  // writes the Adobe marker
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (layout == JpegLayout::Progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Sized for four bytes per pixel, the widest layout, so one buffer serves all three.
    std::vector<std::uint8_t> row(std::size_t(picture.width()) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < picture.width(); ++x) {
            const auto p = picture.pixel(x, y);
            if (layout == JpegLayout::Grey) {
                // A grey JPEG takes only the green channel of each pixel.
                row[std::size_t(x)] = p.g;
            } else if (layout == JpegLayout::Progressive) {
                row[3 * std::size_t(x)] = p.b, row[3 * std::size_t(x) + 1] = p.g, row[3 * std::size_t(x) + 2] = p.r;
            } else {  // Adobe's inverted CMYK of the colour, no black ink
                row[4 * std::size_t(x)] = p.r, row[4 * std::size_t(x) + 1] = p.g, row[4 * std::size_t(x) + 2] = p.b;
                // 255 in the fourth component means no black ink in the inverted form.
                row[4 * std::size_t(x) + 3] = 255;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied out before the buffer that jpeg_mem_dest allocated with malloc is
    // freed.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

namespace {
// giflib output callback that appends to the Bytes in UserData and returns n to report that every
// byte was taken.
extern "C" int appendGif(GifFileType* gif, const GifByteType* data, int n)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}
}  // namespace

// Builds a one-frame GIF: the frame sits at layout.left and layout.top on a screen of the layout's
// size, and index(x, y) gives each pixel's palette index.
Bytes makeGif(int frameWidth, int frameHeight, const GifLayout& layout, const std::vector<Image::Bgr>& palette,
              const std::function<int(int x, int y)>& index)
{
    Bytes out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, appendGif, &err);
    int bits = 1;
    while ((1 << bits) < int(palette.size())) ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    for (int i = 0; i < map->ColorCount; ++i) {
        const auto c = i < int(palette.size()) ? palette[std::size_t(i)] : Image::Bgr{};
        map->Colors[i] = {c.r, c.g, c.b};
    }
    // Asks for GIF89a, which the graphic control extension needs.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, layout.screen_width, layout.screen_height, bits, layout.background, map);
    if (layout.transparent >= 0) {
        // The flags byte 1 marks the last byte as the transparent index, and the delay bytes are
        // zero.
        const GifByteType gce[4] = {1, 0, 0, GifByteType(layout.transparent)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    EGifPutImageDesc(gif, layout.left, layout.top, frameWidth, frameHeight, layout.interlaced, nullptr);
    std::vector<int> order;
    // GIF interlacing writes rows in four passes; for 10 rows the order is 0, 8, 4, 2, 6, 1, 3, 5,
    // 7, 9, and index is still asked by the real row number.
    if (layout.interlaced) {
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < frameHeight; y += step[pass]) order.push_back(y);
    } else {
        for (int y = 0; y < frameHeight; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(frameWidth));
    for (int y : order) {
        for (int x = 0; x < frameWidth; ++x) line[std::size_t(x)] = GifPixelType(index(x, y));
        EGifPutLine(gif, line.data(), frameWidth);
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

namespace {
// Little-endian writers for the BMP header fields.
void put16(Bytes& b, unsigned v) { b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8)); }
void put32(Bytes& b, unsigned v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }
}  // namespace

// Writes a 14-byte file header, a 40-byte info header, an optional palette and the pixels; depths
// 1, 4 and 8 take palette indices from index, while 16, 24 and any other depth take the picture's
// colours.
Bytes makeBmp(const Image& picture, int bits, bool top_down, const std::vector<Image::Bgr>& palette,
              const std::function<int(int x, int y)>& index)
{
    const int w = picture.width(), h = picture.height();
    // Rows are padded to a multiple of 4 bytes; 5 pixels at 24 bits give 120 bits, which round up
    // to 16 bytes.
    const std::size_t row_size = ((std::size_t(w) * bits + 31) / 32) * 4;
    const std::size_t offset = 14 + 40 + palette.size() * 4;
    Bytes b{'B', 'M'};
    put32(b, unsigned(offset + row_size * h));
    put32(b, 0);
    put32(b, unsigned(offset));
    put32(b, 40);
    put32(b, unsigned(w));
    // A negative height marks top-down rows; otherwise the bottom row is stored first.
    put32(b, unsigned(top_down ? -h : h));
    put16(b, 1);
    put16(b, unsigned(bits));
    // Compression 0 means uncompressed pixels; the two zeros after the image size are the
    // resolution fields.
    put32(b, 0);
    put32(b, unsigned(row_size * h));
    put32(b, 0), put32(b, 0);
    put32(b, unsigned(palette.size()));
    put32(b, 0);
    for (const auto& c : palette) b.insert(b.end(), {c.b, c.g, c.r, 0});
    for (int i = 0; i < h; ++i) {
        const int y = top_down ? i : h - 1 - i;
        Bytes row(row_size, 0);
        for (int x = 0; x < w; ++x) {
            const auto p = picture.pixel(x, y);
            switch (bits) {
            case 1: row[std::size_t(x) / 8] |= std::uint8_t(index(x, y) << (7 - x % 8)); break;
            // With 4 bits, even x takes the high nibble and odd x takes the low one.
            case 4: row[std::size_t(x) / 2] |= std::uint8_t(index(x, y) << (x % 2 ? 0 : 4)); break;
            case 8: row[std::size_t(x)] = std::uint8_t(index(x, y)); break;
            case 16: {
                // Packs 5 bits per channel, red highest, with the top bit left clear.
                const unsigned v = unsigned(p.r >> 3) << 10 | unsigned(p.g >> 3) << 5 | unsigned(p.b >> 3);
                row[2 * std::size_t(x)] = std::uint8_t(v), row[2 * std::size_t(x) + 1] = std::uint8_t(v >> 8);
                break;
            }
            case 24: row[3 * std::size_t(x)] = p.b, row[3 * std::size_t(x) + 1] = p.g, row[3 * std::size_t(x) + 2] = p.r; break;
            default:
                row[4 * std::size_t(x)] = p.b, row[4 * std::size_t(x) + 1] = p.g, row[4 * std::size_t(x) + 2] = p.r;
                row[4 * std::size_t(x) + 3] = 0x7F;  // ignored fourth byte
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// Writes an 8-bit run-length BMP: each row is split into runs of up to 255 equal indices, stored
// as count and index pairs, and ends with 0,0, while the whole image ends with 0,1.
Bytes makeRle8Bmp(int width, int height, const std::vector<Image::Bgr>& palette, const std::function<int(int x, int y)>& index)
{
    Bytes data;
    // Rows are encoded from the bottom up, the order of a BMP with positive height.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 255 && index(x + run, y) == index(x, y)) ++run;
            data.push_back(std::uint8_t(run)), data.push_back(std::uint8_t(index(x, y)));
            x += run;
        }
        data.push_back(0), data.push_back(0);
    }
    data.push_back(0), data.push_back(1);
    // makeBmp supplies the headers and palette; its pixel rows are cut off and the coded data is
    // appended in their place.
    Bytes b = makeBmp(Image(width, height), 8, false, palette, [](int, int) { return 0; });
    b.resize(14 + 40 + palette.size() * 4);
    b.insert(b.end(), data.begin(), data.end());
    // Offset 30 is the compression field of the info header.
    b[30] = 1;  // run-length coding of 8-bit pixels
    const unsigned total = unsigned(b.size());
    // The file size at offset 2 is rewritten, since the coded data has a different length than the
    // rows makeBmp counted.
    for (int i = 0; i < 4; ++i) b[2 + std::size_t(i)] = std::uint8_t(total >> (8 * i));
    return b;
}

}  // namespace veltran::testing
