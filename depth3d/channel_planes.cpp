// Channel planes through the byte shuffles of the stacking kernels (SSSE3), with a plain loop
// for the last pixels of a row and for processors without them.
#include "depth3d/channel_planes.h"

#include "engine/stacking_vector.h"

namespace veltran {

namespace {

#ifdef VELTRAN_HAS_VECTOR_KERNELS
namespace vec = detail::vec;

// Takes 16 pixels (48 interleaved bytes) at a time and shuffles one channel out into 16 plane
// bytes. It returns the first x it did not handle: width 37 returns 32, and the plain loop does
// the last 5.
VELTRAN_VECTOR_KERNEL int gatherVector(const std::uint8_t* row, int width, int channel, std::uint8_t* plane)
{
    const vec::Shuffles& s = vec::shuffles();
    int x = 0;
    for (; x + 16 <= width; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plane + x), vec::channel(vec::load48(row + 3 * x), channel, s));
    return x;
}

// Loads 48 bytes, replaces only the given channel's 16 bytes from the plane and stores all 48
// back, so the other two channels of each pixel keep their values.
VELTRAN_VECTOR_KERNEL int scatterVector(std::uint8_t* row, int width, int channel, const std::uint8_t* plane)
{
    const vec::Shuffles& s = vec::shuffles();
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        vec::Raw raw = vec::load48(row + 3 * x);
        vec::replace(raw, channel, _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + x)), s);
        vec::store48(row + 3 * x, raw);
    }
    return x;
}

// Splits each block of 16 pixels into its blue, green and red planes in one pass, stopping where
// fewer than 16 pixels remain.
VELTRAN_VECTOR_KERNEL int splitVector(const std::uint8_t* row, int width, std::uint8_t* b, std::uint8_t* g,
                                      std::uint8_t* r)
{
    const vec::Shuffles& s = vec::shuffles();
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const vec::Planes p = vec::split(row + 3 * x, s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + x), p.c[0]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(g + x), p.c[1]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r + x), p.c[2]);
    }
    return x;
}

// Does the reverse of splitVector: three 16-byte loads are interleaved back into 48 bytes of the
// row.
VELTRAN_VECTOR_KERNEL int joinVector(std::uint8_t* row, int width, const std::uint8_t* b, const std::uint8_t* g,
                                     const std::uint8_t* r)
{
    const vec::Shuffles& s = vec::shuffles();
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        vec::Planes p;
        p.c[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        p.c[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + x));
        p.c[2] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + x));
        vec::join(row + 3 * x, p, s);
    }
    return x;
}

// Decided once, when the globals are initialised, from whether the processor has the instructions;
// when it is false the plain loops do every pixel.
const bool kVector = vec::supported();
#else
// Without the vector kernels built in, these handle no pixels and return 0.
int gatherVector(const std::uint8_t*, int, int, std::uint8_t*) { return 0; }
int scatterVector(std::uint8_t*, int, int, const std::uint8_t*) { return 0; }
int splitVector(const std::uint8_t*, int, std::uint8_t*, std::uint8_t*, std::uint8_t*) { return 0; }
int joinVector(std::uint8_t*, int, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*) { return 0; }
const bool kVector = false;
#endif

}  // namespace

void gatherchannel(const std::uint8_t* row, int width, int channel, std::uint8_t* plane)
{
    // channel is a byte offset within a 3-byte pixel: 0 blue, 1 green, 2 red, as splitchannels
    // names them. The loop starts where the vector part stopped.
    int x = kVector ? gatherVector(row, width, channel, plane) : 0;
    for (; x < width; ++x) plane[x] = row[3 * x + channel];
}

void scatterchannel(std::uint8_t* row, int width, int channel, const std::uint8_t* plane)
{
    int x = kVector ? scatterVector(row, width, channel, plane) : 0;
    for (; x < width; ++x) row[3 * x + channel] = plane[x];
}

void splitchannels(const std::uint8_t* row, int width, std::uint8_t* blue, std::uint8_t* green, std::uint8_t* red)
{
    int x = kVector ? splitVector(row, width, blue, green, red) : 0;
    for (; x < width; ++x) {
        blue[x] = row[3 * x];
        green[x] = row[3 * x + 1];
        red[x] = row[3 * x + 2];
    }
}

void joinchannels(std::uint8_t* row, int width, const std::uint8_t* blue, const std::uint8_t* green,
                  const std::uint8_t* red)
{
    int x = kVector ? joinVector(row, width, blue, green, red) : 0;
    for (; x < width; ++x) {
        row[3 * x] = blue[x];
        row[3 * x + 1] = green[x];
        row[3 * x + 2] = red[x];
    }
}

}  // namespace veltran
