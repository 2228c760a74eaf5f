// Storage of the picture type.
#include "engine/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/errors.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace veltran {

namespace detail {

void* allocateplane(std::size_t n)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // A frame-sized picture spans thousands of pages; faulting them in one call costs a
    // fraction of touching them one by one. Only fresh pages need it: a block the heap hands
    // out again below its old break is resident already (asking again would walk every page
    // for nothing), while a block beyond it, or mapped on its own, is new. A kernel without
    // the call simply faults the pages later.
    constexpr std::size_t kLarge = std::size_t(1) << 20;
    const auto oldBreak = std::uintptr_t(sbrk(0));
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (n >= kLarge) {
        const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const auto start = std::max(std::uintptr_t(p), oldBreak);
        const auto from = (start + page - 1) & ~(page - 1);
        const auto to = (std::uintptr_t(p) + n) & ~(page - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    }
#else
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
#endif
    return p;
}

std::uint8_t* PictureBytes::allocate(std::size_t n) { return static_cast<std::uint8_t*>(allocateplane(n)); }

void PictureBytes::deallocate(std::uint8_t* p, std::size_t) noexcept { std::free(p); }

}  // namespace detail

namespace {
std::size_t strideFor(int width, PixelFormat format)
{
    const std::size_t used = std::size_t(width) * (format == PixelFormat::Grey8 ? 1 : 3);
    return (used + 3) & ~std::size_t(3);
}
}  // namespace

std::string pictureSizeProblem(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0) return "the picture would have no pixels";
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return "the picture is " + std::to_string(width) + " × " + std::to_string(height) +
               " pixels; the program handles at most " + std::to_string(kMaxPictureSide) + " pixels a side";
    if (width * height > kMaxPicturePixels)
        return "the picture has " + std::to_string((width * height + 999'999) / 1'000'000) +
               " megapixels; the program handles at most " + std::to_string(kMaxPicturePixels / 1'000'000) +
               " megapixels";
    return {};
}

void checkNewPictureSize(std::int64_t width, std::int64_t height, const std::string& what)
{
    const std::string problem = pictureSizeProblem(width, height);
    if (!problem.empty())
        throw UserError(what + " of " + std::to_string(width) + " × " + std::to_string(height) +
                        " pixels cannot be made: " + problem + ".");
}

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
    // Row padding never carries pixels, but bitmap writers copy whole rows: keep it zero so
    // the same picture always gives the same file.
    const std::size_t used = rowBytes();
    if (stride_ > used)
        for (int y = 0; y < height; ++y) std::memset(row(y) + used, 0, stride_ - used);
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
