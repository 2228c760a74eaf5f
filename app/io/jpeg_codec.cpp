// JPEG files through libjpeg-turbo: decoding of every colour layout libjpeg knows into 24-bit
// blue-green-red, and baseline encoding at a chosen quality.
//
// libjpeg reports fatal errors through a callback that must not return; it longjmps back into
// the small functions below, which only hold trivially destructible locals, and the C++ side
// throws once they have returned.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <jpeglib.h>
#include <jerror.h>

#include "app/io/codecs.h"

namespace veltran {

namespace {

// A progressive file may hold any number of scans; a forged one with thousands of tiny scans
// would keep the decoder busy for minutes.
constexpr int kMaxScans = 1000;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool ran_out_of_data = false;
    char message[JMSG_LENGTH_MAX] = {};
};

extern "C" void onJpegError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are never printed; the one that matters, data ending early, is remembered.
extern "C" void onJpegMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) err->ran_out_of_data = true;
    cinfo->err->num_warnings++;
}

extern "C" void onJpegProgress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    bool created = false;

    Decompressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = onJpegError;
        err.pub.emit_message = onJpegMessage;
        progress.progress_monitor = onJpegProgress;
    }
    ~Decompressor()
    {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

bool readHeader(Decompressor& d, ByteView file)
{
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d.cinfo, TRUE);
    return true;
}

// Adobe writes CMYK inverted (255 = no ink); other writers store ink amounts.
void cmykToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        bgr[0] = std::uint8_t((y * k + 127) / 255);
        bgr[1] = std::uint8_t((m * k + 127) / 255);
        bgr[2] = std::uint8_t((c * k + 127) / 255);
    }
}

// Decodes every row into `out`; `cmyk_row` is scratch space of 4 bytes per pixel when the file
// holds four-channel colour. `data_complete` tells whether the rows came from real data.
bool readPixels(Decompressor& d, Image& out, std::uint8_t* cmyk_row, bool& data_complete, const RowDone& rowDone)
{
    if (setjmp(d.err.jump)) return false;
    jpeg_start_decompress(&d.cinfo);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const int y = int(d.cinfo.output_scanline);
        JSAMPROW row = cmyk_row ? cmyk_row : out.row(y);
        jpeg_read_scanlines(&d.cinfo, &row, 1);
        if (cmyk_row) cmykToBgr(cmyk_row, out.row(y), out.width(), d.cinfo.saw_Adobe_marker);
        if (rowDone) rowDone(out, y);
    }
    // Running out after the last row only loses the end marker; the picture is whole.
    data_complete = !d.err.ran_out_of_data;
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

}  // namespace

Image decodeJpeg(ByteView file, const std::string& name) { return decodeJpeg(file, name, Image()); }

Image decodeJpeg(ByteView file, const std::string& name, Image&& spare, const RowDone& rowDone)
{
    if (file.empty()) throwUnreadable(name, "the file is empty");
    Decompressor d;
    if (!readHeader(d, file)) {
        if (d.err.ran_out_of_data) throwUnreadable(name, "the file is truncated");
        throwUnreadable(name, std::string("the file is not a valid JPEG picture (") + d.err.message + ")");
    }
    checkPictureSize(name, d.cinfo.image_width, d.cinfo.image_height);

    const bool four_channels = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    switch (d.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: d.cinfo.out_color_space = JCS_EXT_BGR; break;
    case JCS_CMYK:
    case JCS_YCCK: d.cinfo.out_color_space = JCS_CMYK; break;
    default: throwUnreadable(name, "the JPEG file uses a colour layout the program does not know");
    }

    // Every row is decoded over, so the bytes need no clearing first.
    Image out = std::move(spare);
    out.reshape(int(d.cinfo.image_width), int(d.cinfo.image_height));
    std::vector<std::uint8_t> cmyk(four_channels ? std::size_t(out.width()) * 4 : 0);
    bool data_complete = true;
    if (!readPixels(d, out, four_channels ? cmyk.data() : nullptr, data_complete, rowDone)) {
        if (d.err.ran_out_of_data) throwUnreadable(name, "the file is truncated");
        throwUnreadable(name, std::string("the file is damaged (") + d.err.message + ")");
    }
    if (!data_complete) throwUnreadable(name, "the file is truncated");
    return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;

    Compressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = onJpegError;
        err.pub.emit_message = onJpegMessage;
    }
    ~Compressor()
    {
        if (created) jpeg_destroy_compress(&cinfo);
        std::free(buffer);  // jpeg_mem_dest allocates with malloc
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

bool compress(Compressor& c, const Image& image, const JpegSettings& settings, std::uint8_t* grey_scratch)
{
    if (setjmp(c.err.jump)) return false;
    jpeg_create_compress(&c.cinfo);
    c.created = true;
    jpeg_mem_dest(&c.cinfo, &c.buffer, &c.size);
    c.cinfo.image_width = JDIMENSION(image.width());
    c.cinfo.image_height = JDIMENSION(image.height());
    c.cinfo.input_components = 3;
    c.cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c.cinfo);  // YCbCr, 4:2:0, standard Huffman tables, sequential
    jpeg_set_quality(&c.cinfo, settings.quality, TRUE);
    jpeg_start_compress(&c.cinfo, TRUE);
    if (!settings.icc.empty())
        jpeg_write_icc_profile(&c.cinfo, settings.icc.data(), static_cast<unsigned int>(settings.icc.size()));
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        const int y = int(c.cinfo.next_scanline);
        JSAMPROW row;
        if (grey_scratch) {
            const std::uint8_t* g = image.row(y);
            for (int x = 0; x < image.width(); ++x)
                grey_scratch[3 * x] = grey_scratch[3 * x + 1] = grey_scratch[3 * x + 2] = g[x];
            row = grey_scratch;
        } else {
            row = const_cast<JSAMPROW>(image.row(y));
        }
        jpeg_write_scanlines(&c.cinfo, &row, 1);
    }
    jpeg_finish_compress(&c.cinfo);
    return true;
}

}  // namespace

Bytes encodeJpeg(const Image& image, const JpegSettings& settings)
{
    if (image.empty()) throw UserError("An empty picture cannot be written as a JPEG file.");
    Compressor c;
    std::vector<std::uint8_t> grey(image.isGrey() ? std::size_t(image.width()) * 3 : 0);
    if (!compress(c, image, settings, image.isGrey() ? grey.data() : nullptr))
        throw UserError(std::string("The picture could not be encoded as JPEG (") + c.err.message + ").");
    return Bytes(c.buffer, c.buffer + c.size);
}

}  // namespace veltran
