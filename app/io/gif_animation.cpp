// Writing animated GIF files. Each frame is encoded by giflib on its own (a stream of one
// frame, whose frame bytes are then taken out), carrying its graphic control extension (the
// delay) and a local table of its colours; the file around the frames (GIF89a header, a screen
// without colour table of its own, the NETSCAPE2.0 looping extension, the trailer) is written
// here. A frame shown again is not encoded again: its finished bytes are copied.
#include "app/io/gif_animation.h"

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "app/io/gif_palette.h"

namespace veltran {

namespace {

extern "C" int appendGifData(GifFileType* gif, const GifByteType* data, int count)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

[[noreturn]] void failWrite(int error)
{
    const char* what = GifErrorString(error);
    throw UserError(std::string("The animated GIF could not be encoded (") + (what ? what : "unknown GIF error") + ").");
}

struct Stream {
    GifFileType* gif = nullptr;
    ~Stream()
    {
        int err = 0;
        if (gif) EGifCloseFile(gif, &err);
    }
};

struct Map {
    ColorMapObject* map = nullptr;
    ~Map() { GifFreeMapObject(map); }
};

void put16(Bytes& b, int v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

}  // namespace

AnimatedGif::AnimatedGif(int width, int height) : width_(width), height_(height)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        throw UserError("A GIF picture must be between 1 and 65535 pixels wide and high.");
    out_ = {'G', 'I', 'F', '8', '9', 'a'};
    put16(out_, width);
    put16(out_, height);
    out_.insert(out_.end(), {0x70, 0, 0});  // 8 bits of colour resolution, no global table
    // NETSCAPE2.0 with loop count 0: repeat forever.
    const std::uint8_t loop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    out_.insert(out_.end(), std::begin(loop), std::end(loop));
}

Bytes AnimatedGif::encodeFrame(const Image& frame, int delay)
{
    if (frame.empty()) throw UserError("An empty picture cannot be a frame of an animated GIF.");
    const PalettePicture reduced = reduceToPalette(frame);
    int bits = 1;
    while ((1 << bits) < int(reduced.palette.size())) ++bits;
    Map map{GifMakeMapObject(1 << bits, nullptr)};
    if (!map.map) throw UserError("There is not enough memory to encode the animated GIF.");
    for (int i = 0; i < map.map->ColorCount; ++i) {
        const Image::Bgr c = i < int(reduced.palette.size()) ? reduced.palette[std::size_t(i)] : Image::Bgr{};
        map.map->Colors[i] = {c.r, c.g, c.b};
    }

    Bytes out;
    int error = 0;
    Stream s;
    s.gif = EGifOpen(&out, appendGifData, &error);
    if (!s.gif) failWrite(error);
    GifFileType* gif = s.gif;
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, frame.width(), frame.height(), 8, 0, nullptr) == GIF_ERROR) failWrite(gif->Error);
    const std::size_t start = out.size();
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = std::clamp(delay, 0, 65535);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) failWrite(gif->Error);
    if (EGifPutImageDesc(gif, 0, 0, frame.width(), frame.height(), false, map.map) == GIF_ERROR) failWrite(gif->Error);
    for (int y = 0; y < frame.height(); ++y) {
        auto* row = const_cast<GifPixelType*>(&reduced.indices[std::size_t(y) * std::size_t(frame.width())]);
        if (EGifPutLine(gif, row, frame.width()) == GIF_ERROR) failWrite(gif->Error);
    }
    // The last line flushed the picture data; what follows would be the stream's trailer.
    return Bytes(out.begin() + std::ptrdiff_t(start), out.end());
}

int AnimatedGif::addFrame(const Image& frame, int delay)
{
    if (frame.width() != width_ || frame.height() != height_)
        throw UserError("A frame of " + std::to_string(frame.width()) + " × " + std::to_string(frame.height()) +
                        " does not fit the animation of " + std::to_string(width_) + " × " + std::to_string(height_) + ".");
    return addEncoded(encodeFrame(frame, delay));
}

int AnimatedGif::addEncoded(const Bytes& frame)
{
    const std::size_t start = out_.size();
    out_.insert(out_.end(), frame.begin(), frame.end());
    blocks_.emplace_back(start, out_.size());
    ++frames_;
    return int(blocks_.size()) - 1;
}

void AnimatedGif::repeatFrame(int index)
{
    const auto [from, to] = blocks_.at(std::size_t(index));
    const Bytes block(out_.begin() + std::ptrdiff_t(from), out_.begin() + std::ptrdiff_t(to));
    out_.insert(out_.end(), block.begin(), block.end());
    ++frames_;
}

Bytes AnimatedGif::finish()
{
    if (blocks_.empty()) throw UserError("An animated GIF needs at least one frame.");
    out_.push_back(0x3B);
    return std::move(out_);
}

}  // namespace veltran
