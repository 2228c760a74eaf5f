// Storage of the picture type.
#include "engine/image.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace veltran {

namespace {
std::size_t strideFor(int width, PixelFormat format)
{
    const std::size_t used = std::size_t(width) * (format == PixelFormat::Grey8 ? 1 : 3);
    return (used + 3) & ~std::size_t(3);
}
}  // namespace

Image::Image(int width, int height, PixelFormat format) { resize(width, height, format); }

void Image::reshape(int width, int height, PixelFormat format)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        throw std::length_error("A picture of " + std::to_string(width) + " × " +
                                std::to_string(height) +
                                " pixels is beyond the largest side of 65535 pixels.");
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = strideFor(width, format);
    data_.resize(stride_ * std::size_t(height));
}

void Image::resize(int width, int height, PixelFormat format)
{
    reshape(width, height, format);
    fillBytes(0);
}

void Image::fillBytes(std::uint8_t value) { std::fill(data_.begin(), data_.end(), value); }

Image::Bgr Image::pixel(int x, int y) const
{
    if (isGrey()) {
        const std::uint8_t v = row(y)[x];
        return {v, v, v};
    }
    const std::uint8_t* p = row(y) + 3 * std::size_t(x);
    return {p[0], p[1], p[2]};
}

void Image::setPixel(int x, int y, Bgr c)
{
    if (isGrey()) {
        row(y)[x] = c.g;
        return;
    }
    std::uint8_t* p = row(y) + 3 * std::size_t(x);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

bool operator==(const Image& a, const Image& b)
{
    if (a.width_ != b.width_ || a.height_ != b.height_ || a.format_ != b.format_) return false;
    for (int y = 0; y < a.height_; ++y)
        if (std::memcmp(a.row(y), b.row(y), a.rowBytes()) != 0) return false;
    return true;
}

}  // namespace veltran
