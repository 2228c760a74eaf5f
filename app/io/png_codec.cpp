// PNG files through libpng: every bit depth and colour type decoded to 24-bit blue-green-red
// (palette expanded, 16-bit scaled down, alpha dropped), and 24-bit colour encoding.
//
// libpng reports fatal errors through a callback that must not return; it longjmps back into
// the small functions below, and the C++ side throws after they have returned.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "app/io/codecs.h"

namespace veltran {

namespace {

// Shared by the libpng callbacks through the error and I/O pointers: `file` and `pos` serve
// reading, `out` serves writing, `ran_out_of_data` lets failPng tell truncation from other damage,
// and `message` keeps libpng's error text, cut to 199 characters.
struct PngState {
    ByteView file;
    std::size_t pos = 0;
    bool ran_out_of_data = false;
    Bytes* out = nullptr;  // encoding target
    char message[200] = {};
};

// Copies the message (an empty one when null), then jumps back to the setjmp of whichever helper
// is running; that helper returns false and the caller throws, so no C++ exception passes through
// libpng's frames.
extern "C" void onPngError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

// Warnings are dropped; only fatal errors matter.
extern "C" void onPngWarning(png_structp, png_const_charp) {}

// `pos` never passes the file size, so the subtraction cannot wrap: with 100 bytes, pos 90 and
// count 16, 16 > 10 marks truncation, and png_error does not return.
extern "C" void readPngData(png_structp png, png_bytep target, png_size_t count)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (count > state->file.size() - state->pos) {
        state->ran_out_of_data = true;
        png_error(png, "the data ends early");
    }
    std::memcpy(target, state->file.data() + state->pos, count);
    state->pos += count;
}

// Appends each chunk libpng produces; encodePng sets `state.out` before any write.
extern "C" void writePngData(png_structp png, png_bytep data, png_size_t count)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + count);
}

// Nothing is buffered, so there is nothing to flush.
extern "C" void flushPngData(png_structp) {}

// The destructor frees the structures on every way out, including the throws after a longjmp;
// `info` is passed only once it was created.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// Reads up to the pixel data and sets up the conversion to 8-bit blue-green-red.
bool readHeader(PngReader& r, png_uint_32& width, png_uint_32& height)
{
    // Each stage sets its own jump point, because a jump buffer is only valid while the function
    // that called setjmp is still running.
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_info(r.png, r.info);
    width = png_get_image_width(r.png, r.info);
    height = png_get_image_height(r.png, r.info);
    return true;
}

// png_read_update_info must come after all the transforms, so the row size it reports is the
// converted one; interlace handling makes png_read_image run every pass.
bool setUpConversion(PngReader& r, std::size_t& row_bytes)
{
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_expand(r.png);  // palette to colour, grey below 8 bits to 8, transparency to alpha
    png_set_scale_16(r.png);
    png_set_strip_alpha(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_bgr(r.png);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    row_bytes = png_get_rowbytes(r.png, r.info);
    return true;
}

// libpng writes straight into the Image rows that decodePng passes in.
bool readRows(PngReader& r, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_image(r.png, rows);
    return true;  // whatever follows the pixels (text, the end chunk) is of no interest
}

// Truncation is reported in preference to libpng's own message.
[[noreturn]] void failPng(const PngState& state, const std::string& name)
{
    if (state.ran_out_of_data) throwUnreadable(name, "the file is truncated");
    throwUnreadable(name, std::string("the file is damaged (") + state.message + ")");
}

// png_set_bgr after png_write_info tells libpng that the rows are in blue-green-red order, and it
// swaps them while writing; the ICC profile is written only when one is given.
bool writeAll(PngWriter& w, const Image& image, png_bytepp rows, ByteView icc)
{
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_IHDR(w.png, w.info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(w.png, 6);
    if (!icc.empty())
        png_set_iCCP(w.png, w.info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, icc.data(), png_uint_32(icc.size()));
    png_write_info(w.png, w.info);
    png_set_bgr(w.png);
    png_write_image(w.png, rows);
    png_write_end(w.png, nullptr);
    return true;
}

}  // namespace

Image decodePng(ByteView file, const std::string& name)
{
    if (file.empty()) throwUnreadable(name, "the file is empty");
    PngState state;
    state.file = file;
    PngReader r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.png || !r.info) throwUnreadable(name, "there is not enough memory");
    png_set_read_fn(r.png, &state, readPngData);

    png_uint_32 width = 0, height = 0;
    if (!readHeader(r, width, height)) failPng(state, name);
    checkPictureSize(name, width, height);
    std::size_t row_bytes = 0;
    if (!setUpConversion(r, row_bytes)) failPng(state, name);
    // The Image rows hold three bytes a pixel, so the converted rows must too: width 100 must give
    // 300 bytes, and any other layout is refused before a row is read.
    if (row_bytes != std::size_t(width) * 3) throwUnreadable(name, "the PNG pixel layout is not supported");

    Image out(static_cast<int>(width), static_cast<int>(height));
    // One pointer per row into `out`, so that png_read_image fills the picture directly.
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.row(int(y));
    if (!readRows(r, rows.data())) failPng(state, name);
    return out;
}

Bytes encodePng(const Image& image, ByteView icc)
{
    // An empty picture has no valid header.
    if (image.empty()) throw UserError("An empty picture cannot be written as a PNG file.");
    Bytes out;
    PngState state;
    state.out = &out;
    PngWriter w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (w.png) w.info = png_create_info_struct(w.png);
    if (!w.png || !w.info) throw UserError("There is not enough memory to encode the picture as PNG.");
    png_set_write_fn(w.png, &state, writePngData, flushPngData);

    Image colour;
    const Image* source = &image;
    if (image.isGrey()) {  // libpng's own grey expansion works on reading only
        colour.reshape(image.width(), image.height());
        std::vector<std::uint8_t> scratch;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(colour.row(y), bgrRow(image, y, scratch), colour.rowBytes());
        source = &colour;
    }
    std::vector<png_bytep> rows(std::size_t(source->height()));
    // png_write_image takes non-const row pointers even though it only reads them.
    for (int y = 0; y < source->height(); ++y) rows[std::size_t(y)] = const_cast<png_bytep>(source->row(y));
    if (!writeAll(w, *source, rows.data(), icc))
        throw UserError(std::string("The picture could not be encoded as PNG (") + state.message + ").");
    return out;
}

}  // namespace veltran
