// Writing animated GIF files through giflib. The screen has no colour table of its own; each
// frame carries its graphic control extension (the delay) and a local table of its colours.
// A frame shown again is not encoded again: its finished bytes are copied.
#include "app/io/gif_animation.h"

#include <algorithm>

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

}  // namespace

struct AnimatedGif::Writer {
    GifFileType* gif = nullptr;
    ~Writer()
    {
        int err = 0;
        if (gif) EGifCloseFile(gif, &err);
    }
};

AnimatedGif::AnimatedGif(int width, int height) : w_(std::make_unique<Writer>()), width_(width), height_(height)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        throw UserError("A GIF picture must be between 1 and 65535 pixels wide and high.");
    int error = 0;
    w_->gif = EGifOpen(&out_, appendGifData, &error);
    if (!w_->gif) failWrite(error);
    GifFileType* gif = w_->gif;
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR) failWrite(gif->Error);
    // NETSCAPE2.0 with loop count 0: repeat forever.
    const GifByteType loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR || EGifPutExtensionBlock(gif, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
        failWrite(gif->Error);
}

AnimatedGif::~AnimatedGif() = default;

int AnimatedGif::addFrame(const Image& frame, int delay)
{
    if (frame.width() != width_ || frame.height() != height_)
        throw UserError("A frame of " + std::to_string(frame.width()) + " × " + std::to_string(frame.height()) +
                        " does not fit the animation of " + std::to_string(width_) + " × " + std::to_string(height_) + ".");
    GifFileType* gif = w_->gif;
    const PalettePicture reduced = reduceToPalette(frame);
    int bits = 1;
    while ((1 << bits) < int(reduced.palette.size())) ++bits;
    struct Map {
        ColorMapObject* map;
        ~Map() { GifFreeMapObject(map); }
    } map{GifMakeMapObject(1 << bits, nullptr)};
    if (!map.map) throw UserError("There is not enough memory to encode the animated GIF.");
    for (int i = 0; i < map.map->ColorCount; ++i) {
        const Image::Bgr c = i < int(reduced.palette.size()) ? reduced.palette[std::size_t(i)] : Image::Bgr{};
        map.map->Colors[i] = {c.r, c.g, c.b};
    }

    const std::size_t start = out_.size();
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = std::clamp(delay, 0, 65535);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) failWrite(gif->Error);
    if (EGifPutImageDesc(gif, 0, 0, width_, height_, false, map.map) == GIF_ERROR) failWrite(gif->Error);
    for (int y = 0; y < height_; ++y) {
        auto* row = const_cast<GifPixelType*>(&reduced.indices[std::size_t(y) * std::size_t(width_)]);
        if (EGifPutLine(gif, row, width_) == GIF_ERROR) failWrite(gif->Error);
    }
    blocks_.emplace_back(start, out_.size());
    order_.push_back(int(blocks_.size()) - 1);
    return int(blocks_.size()) - 1;
}

void AnimatedGif::repeatFrame(int index)
{
    const auto [from, to] = blocks_.at(std::size_t(index));
    const Bytes block(out_.begin() + std::ptrdiff_t(from), out_.begin() + std::ptrdiff_t(to));
    out_.insert(out_.end(), block.begin(), block.end());
    order_.push_back(index);
}

Bytes AnimatedGif::finish()
{
    if (blocks_.empty()) throw UserError("An animated GIF needs at least one frame.");
    int error = 0;
    const int closed = EGifCloseFile(w_->gif, &error);
    w_->gif = nullptr;
    if (closed == GIF_ERROR) failWrite(error);
    return std::move(out_);
}

}  // namespace veltran
