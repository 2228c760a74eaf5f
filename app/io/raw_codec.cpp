// Camera raw files (CR2, DNG, NEF and whatever else LibRaw knows) developed the way a camera
// would: the camera's white balance, sRGB colours, 8 bits per channel, fixed brightness.
#include <libraw/libraw.h>

#include <cstring>
#include <memory>

#include "app/io/codecs.h"

namespace veltran {

namespace {

struct RawState {
    bool ran_out_of_data = false;
    bool out_of_memory = false;
};

// LibRaw's default callbacks print to the terminal; these only take note.
void onRawDataError(void* data, const char*, const int offset)
{
    if (offset < 0) static_cast<RawState*>(data)->ran_out_of_data = true;
}

void onRawMemoryError(void* data, const char*, const char*) { static_cast<RawState*>(data)->out_of_memory = true; }

struct ProcessedImage {
    libraw_processed_image_t* image = nullptr;
    ~ProcessedImage() { LibRaw::dcraw_clear_mem(image); }
};

[[noreturn]] void failRaw(const RawState& state, int code, const std::string& name)
{
    if (state.ran_out_of_data || code == LIBRAW_IO_ERROR) throwUnreadable(name, "the file is truncated");
    if (state.out_of_memory || code == LIBRAW_UNSUFFICIENT_MEMORY || code == LIBRAW_TOO_BIG)
        throwUnreadable(name, "there is not enough memory for the raw picture");
    throwUnreadable(name, std::string("the raw file is damaged (") + libraw_strerror(code) + ")");
}

}  // namespace

Image decodeRaw(ByteView file, const std::string& name)
{
    if (file.empty()) throwUnreadable(name, "the file is empty");
    RawState state;
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);  // large: keep it off the stack
    raw->set_dataerror_handler(onRawDataError, &state);
    raw->set_memerror_handler(onRawMemoryError, &state);
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_color = 1;  // sRGB
    raw->imgdata.params.output_bps = 8;
    // Every frame of a focus series must come out with the same brightness, so no automatic
    // levelling per picture; and pixels stay in sensor order, as JPEG files are read unrotated.
    raw->imgdata.params.no_auto_bright = 1;
    raw->imgdata.params.user_flip = 0;

    // LibRaw trusts the directory of a TIFF-based file: an entry whose data lies beyond the
    // end (a cut-off file, or a damaged count that turns an inline value into an offset) has
    // made it read far outside the file and crash. Such files are refused before it sees them.
    const bool tiff_based = file.size() >= 4 && (std::memcmp(file.data(), "II*\0", 4) == 0 ||
                                                 std::memcmp(file.data(), "MM\0*", 4) == 0);
    if (tiff_based && tiffDirectoryCutOff(file)) throwUnreadable(name, "the file is truncated");
    int code = raw->open_buffer(const_cast<std::uint8_t*>(file.data()), file.size());
    if (code == LIBRAW_FILE_UNSUPPORTED)
        throw NotARawFile(name, "the file is not a camera raw picture the program knows");
    if (code != LIBRAW_SUCCESS) failRaw(state, code, name);
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    checkPictureSize(name, sizes.raw_width, sizes.raw_height);
    checkPictureSize(name, sizes.width, sizes.height);

    if ((code = raw->unpack()) != LIBRAW_SUCCESS) failRaw(state, code, name);
    if ((code = raw->dcraw_process()) != LIBRAW_SUCCESS) failRaw(state, code, name);
    ProcessedImage developed;
    developed.image = raw->dcraw_make_mem_image(&code);
    if (!developed.image) failRaw(state, code, name);
    const libraw_processed_image_t& img = *developed.image;
    if (img.type != LIBRAW_IMAGE_BITMAP || img.bits != 8 || (img.colors != 3 && img.colors != 1))
        throwUnreadable(name, "the raw picture has a layout the program does not know");
    checkPictureSize(name, img.width, img.height);
    if (std::size_t(img.width) * img.height * img.colors > img.data_size)
        throwUnreadable(name, "the raw file is damaged");

    Image out(img.width, img.height);
    for (int y = 0; y < out.height(); ++y) {
        const unsigned char* s = img.data + std::size_t(y) * img.width * img.colors;
        std::uint8_t* d = out.row(y);
        for (int x = 0; x < out.width(); ++x, d += 3, s += img.colors) {
            if (img.colors == 3)
                d[0] = s[2], d[1] = s[1], d[2] = s[0];
            else
                d[0] = d[1] = d[2] = s[0];
        }
    }
    if (state.ran_out_of_data) throwUnreadable(name, "the file is truncated");
    return out;
}

}  // namespace veltran
