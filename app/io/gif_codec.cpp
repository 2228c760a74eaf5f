// GIF files through giflib: the first frame decoded onto the logical screen (interlaced rows
// put in place, transparent pixels showing the background colour), and single-frame encoding
// of a picture reduced to 256 colours.
#include <algorithm>
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "app/io/codecs.h"
#include "app/io/gif_palette.h"

namespace veltran {

namespace {

// The file being decoded and how far giflib has read into it; ran_out_of_data remembers a short
// read, so failGif can report truncation even when giflib gives some other error code.
struct GifSource {
    ByteView file;
    std::size_t pos = 0;
    bool ran_out_of_data = false;
};

// giflib's input callback: copies at most the bytes left after pos, so a read never passes the end
// of the file, and returns fewer than count when the data runs out, marking the source as
// truncated.
extern "C" int readGifData(GifFileType* gif, GifByteType* target, int count)
{
    auto* src = static_cast<GifSource*>(gif->UserData);
    const std::size_t n = std::min(std::size_t(count), src->file.size() - src->pos);
    if (n < std::size_t(count)) src->ran_out_of_data = true;
    std::memcpy(target, src->file.data() + src->pos, n);
    src->pos += n;
    return int(n);
}

// giflib's output callback: appends every byte the encoder emits to the Bytes given to EGifOpen
// and reports all of them as written.
extern "C" int writeGifData(GifFileType* gif, const GifByteType* data, int count)
{
    static_cast<Bytes*>(gif->UserData)->insert(static_cast<Bytes*>(gif->UserData)->end(), data, data + count);
    return count;
}

// Closes the decoder on every way out of decodeGif, including the throws of failGif.
struct GifReader {
    GifFileType* gif = nullptr;
    ~GifReader()
    {
        int err = 0;
        if (gif) DGifCloseFile(gif, &err);
    }
};

// Owns both the encoder and its colour map; encodeGif closes the encoder itself and clears gif, so
// the destructor then frees only the map.
struct GifWriter {
    GifFileType* gif = nullptr;
    ColorMapObject* map = nullptr;
    ~GifWriter()
    {
        int err = 0;
        if (gif) EGifCloseFile(gif, &err);
        if (map) GifFreeMapObject(map);
    }
};

// Truncation is checked first, since a short read can surface as any giflib error; then a wrong
// signature; everything else quotes giflib's own message.
[[noreturn]] void failGif(const GifSource& src, int error, const std::string& name)
{
    if (src.ran_out_of_data || error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON)
        throwUnreadable(name, "the file is truncated");
    if (error == D_GIF_ERR_NOT_GIF_FILE) throwUnreadable(name, "the file is not a GIF picture");
    const char* what = GifErrorString(error);
    throwUnreadable(name, std::string("the file is damaged (") + (what ? what : "unknown GIF error") + ")");
}

// An index outside the table, or a missing table, yields a default Bgr instead of reading past
// Colors; giflib stores red, green, blue, reordered here into Bgr.
Image::Bgr colourAt(const ColorMapObject* map, int index)
{
    if (!map || index < 0 || index >= map->ColorCount) return {};
    const GifColorType& c = map->Colors[index];
    return {c.Blue, c.Green, c.Red};
}

}  // namespace

Image decodeGif(ByteView file, const std::string& name)
{
    // Rejected before DGifOpen, so an empty file reports as empty rather than truncated.
    if (file.empty()) throwUnreadable(name, "the file is empty");
    GifSource src{file};
    int error = 0;
    GifReader r;
    r.gif = DGifOpen(&src, readGifData, &error);
    if (!r.gif) failGif(src, error, name);
    GifFileType* gif = r.gif;

    // The transparent index from the latest graphic control extension before the picture; -1
    // matches no pixel value, which lies in 0..255.
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) failGif(src, gif->Error, name);
        // The file ended before any image descriptor.
        if (record == TERMINATE_RECORD_TYPE) throwUnreadable(name, "the GIF file holds no picture");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) failGif(src, gif->Error, name);
            // block[0] is the extension's length; bit 0 of the packed byte block[1] enables
            // transparency and block[4] holds the index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                transparent = (block[1] & 1) ? block[4] : -1;
            // The remaining sub-blocks must be consumed before the next record type can be read.
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) failGif(src, gif->Error, name);
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif) == GIF_ERROR) failGif(src, gif->Error, name);
        const GifImageDesc& frame = gif->Image;
        // Some writers give a screen smaller than the frame; the canvas then grows to hold it.
        const std::int64_t width = std::max<std::int64_t>(gif->SWidth, std::int64_t(frame.Left) + frame.Width);
        const std::int64_t height = std::max<std::int64_t>(gif->SHeight, std::int64_t(frame.Top) + frame.Height);
        // Checked before the canvas is allocated.
        checkPictureSize(name, width, height);
        if (frame.Width <= 0 || frame.Height <= 0) throwUnreadable(name, "the GIF frame has no pixels");
        // A local colour table takes precedence over the global one.
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;

        Image out(static_cast<int>(width), static_cast<int>(height));
        const Image::Bgr background = colourAt(gif->SColorMap, gif->SBackGroundColor);
        // One row of background, copied to the others: a small file may announce a large screen.
        for (int x = 0; x < out.width(); ++x) out.setPixel(x, 0, background);
        for (int y = 1; y < out.height(); ++y) std::memcpy(out.row(y), out.row(0), out.rowBytes());

        std::vector<GifPixelType> line(std::size_t(frame.Width));
        // Reads the next line of the stream into frame row y; transparent pixels keep the
        // background already there.
        auto putLine = [&](int y) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) failGif(src, gif->Error, name);
            for (int x = 0; x < frame.Width; ++x)
                if (line[std::size_t(x)] != transparent)
                    out.setPixel(frame.Left + x, frame.Top + y, colourAt(map, line[std::size_t(x)]));
        };
        // Interlaced rows arrive in four passes; for a height of 10 the order is 0, 8, 4, 2, 6, 1,
        // 3, 5, 7, 9.
        if (frame.Interlace) {
            constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) putLine(y);
        } else {
            for (int y = 0; y < frame.Height; ++y) putLine(y);
        }
        // Only the first picture is returned; later frames are never read.
        return out;
    }
}

Bytes encodeGif(const Image& image)
{
    if (image.empty()) throw UserError("An empty picture cannot be written as a GIF file.");
    const PalettePicture reduced = reduceToPalette(image);
    // The smallest table of at least two entries that holds the palette: 5 colours give bits = 3,
    // a table of 8, the unused entries filled with a default Bgr.
    int bits = 1;
    while ((1 << bits) < int(reduced.palette.size())) ++bits;

    Bytes out;
    int error = 0;
    GifWriter w;
    w.map = GifMakeMapObject(1 << bits, nullptr);
    w.gif = EGifOpen(&out, writeGifData, &error);
    if (!w.map || !w.gif) throw UserError("There is not enough memory to encode the picture as GIF.");
    for (int i = 0; i < w.map->ColorCount; ++i) {
        const Image::Bgr c = i < int(reduced.palette.size()) ? reduced.palette[std::size_t(i)] : Image::Bgr{};
        w.map->Colors[i] = {c.r, c.g, c.b};
    }
    auto fail = [&] {
        const char* what = GifErrorString(w.gif->Error);
        throw UserError(std::string("The picture could not be encoded as GIF (") + (what ? what : "") + ").");
    };
    // The colour table goes with the screen as the global table, so the image descriptor passes
    // none of its own.
    if (EGifPutScreenDesc(w.gif, image.width(), image.height(), bits, 0, w.map) == GIF_ERROR) fail();
    if (EGifPutImageDesc(w.gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_ERROR) fail();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = const_cast<GifPixelType*>(&reduced.indices[std::size_t(y) * std::size_t(image.width())]);
        if (EGifPutLine(w.gif, row, image.width()) == GIF_ERROR) fail();
    }
    // Closing writes the trailer and can itself fail; gif is cleared so the destructor does not
    // close it again.
    const int closed = EGifCloseFile(w.gif, &error);
    w.gif = nullptr;
    if (closed == GIF_ERROR) throw UserError("The picture could not be encoded as GIF.");
    return out;
}

}  // namespace veltran
