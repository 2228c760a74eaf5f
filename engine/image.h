// The one picture type of the program: rows of blue, green, red bytes (or one grey byte per
// pixel), row 0 at the top. Rows are padded to a multiple of four bytes so a row can be handed
// to display and bitmap code unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Fuzzing builds lower the pixel bound so that each of their millions of runs stays small; the
// checks are the same.
#ifndef VELTRAN_MAX_PICTURE_PIXELS
#define VELTRAN_MAX_PICTURE_PIXELS 500'000'000
#endif

namespace veltran {

// The largest picture the program takes in or makes: sides fit its 16-bit sizes, and the pixel
// count is bounded so that a forged header or a mistyped number cannot make it reserve gigabytes.
inline constexpr std::int64_t kMaxPictureSide = 65535;
inline constexpr std::int64_t kMaxPicturePixels = VELTRAN_MAX_PICTURE_PIXELS;

// What keeps a picture of this size from being made, as a clause for a message ("the picture
// would have 4295 megapixels; the program handles at most 500 megapixels"); empty when the size
// is fine. Sizes from files and typed numbers are checked with it before anything is allocated.
std::string pictureSizeProblem(std::int64_t width, std::int64_t height);

// Refuses a picture size typed by the user before anything of that size is allocated:
// UserError "<what> of W × H pixels cannot be made: <problem>."
void checkNewPictureSize(std::int64_t width, std::int64_t height, const std::string& what);

namespace detail {
// Allocator of picture bytes. New bytes are left uninitialised (every caller either fills or
// overwrites them, so a second clearing pass would be wasted), and the pages of a large
// picture are made resident in one call instead of one page fault at a time.
// Memory for pictures and picture-sized working planes (released with std::free).
void* allocateplane(std::size_t bytes);

// New values are default-initialised, which leaves numbers as they happen to be.
struct LeftUninitialised {
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }
};

// The same for planes of other values than bytes, such as the sums of a filter (new values
// uninitialised as well).
template <class T>
struct PlaneAllocator : LeftUninitialised {
    using value_type = T;
    PlaneAllocator() = default;
    template <class U>
    PlaneAllocator(const PlaneAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocateplane(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <class U>
    friend bool operator==(const PlaneAllocator&, const PlaneAllocator<U>&)
    {
        return true;
    }
};

struct PictureBytes : LeftUninitialised {
    using value_type = std::uint8_t;
    template <class U>
    struct rebind {
        static_assert(sizeof(U) == 1, "picture storage holds bytes only");
        using other = PictureBytes;
    };
    std::uint8_t* allocate(std::size_t n);
    void deallocate(std::uint8_t* p, std::size_t n) noexcept;
    friend bool operator==(const PictureBytes&, const PictureBytes&) { return true; }
};
}  // namespace detail

enum class PixelFormat : std::uint8_t { Bgr24, Grey8 };

class Image;
// Told, row after row, that row y of a picture being made (a decoded file) is complete, so a
// caller can work on the row while it is still in the processor's cache.
using RowDone = std::function<void(const Image& picture, int y)>;

class Image {
public:
    static constexpr int kMaxSide = int(kMaxPictureSide);

    Image() = default;
    // A black picture of the given size.
    Image(int width, int height, PixelFormat format = PixelFormat::Bgr24);
    Image(const Image&) = default;
    Image& operator=(const Image&) = default;
    // A picture moved from is empty (its size too), so it can be handed on as spare memory.
    Image(Image&& other) noexcept { swap(other); }
    Image& operator=(Image&& other) noexcept
    {
        Image gone(static_cast<Image&&>(other));
        swap(gone);
        return *this;
    }
    void swap(Image& other) noexcept
    {
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
        std::swap(format_, other.format_);
        std::swap(stride_, other.stride_);
        data_.swap(other.data_);
    }
    friend void swap(Image& a, Image& b) noexcept { a.swap(b); }

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    bool isGrey() const { return format_ == PixelFormat::Grey8; }
    int bytesPerPixel() const { return format_ == PixelFormat::Grey8 ? 1 : 3; }
    // Bytes from the start of one row to the next (the used bytes plus padding).
    std::size_t stride() const { return stride_; }
    // Bytes of a row that carry pixels.
    std::size_t rowBytes() const { return std::size_t(width_) * bytesPerPixel(); }
    bool empty() const { return width_ == 0 || height_ == 0; }

    std::uint8_t* row(int y) { return data_.data() + std::size_t(y) * stride_; }
    const std::uint8_t* row(int y) const { return data_.data() + std::size_t(y) * stride_; }
    std::uint8_t* data() { return data_.data(); }
    const std::uint8_t* data() const { return data_.data(); }
    std::size_t byteCount() const { return data_.size(); }

    // Gives the picture a new size and format; the content becomes black. Keeps the
    // allocation when it is large enough, so a working image that is refilled for every
    // frame of a series allocates once.
    void resize(int width, int height, PixelFormat format = PixelFormat::Bgr24);
    // Same as resize, but the content is left as it happens to be (for passes that
    // overwrite every byte).
    void reshape(int width, int height, PixelFormat format = PixelFormat::Bgr24);
    void clear() { resize(0, 0, format_); }
    void fillBytes(std::uint8_t value);

    // Pixel access for tests and for the few places that touch single pixels.
    struct Bgr {
        std::uint8_t b = 0, g = 0, r = 0;
        friend bool operator==(const Bgr&, const Bgr&) = default;
    };
    Bgr pixel(int x, int y) const;
    void setPixel(int x, int y, Bgr c);
    std::uint8_t grey(int x, int y) const { return row(y)[x]; }

    // Same size, format and pixel bytes (padding ignored).
    friend bool operator==(const Image& a, const Image& b);

private:
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Bgr24;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t, detail::PictureBytes> data_;
};

}  // namespace veltran
