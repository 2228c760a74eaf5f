// Small helpers shared by the pixel primitives' source files: rounding, the bilinear blend
// and shape checks. Not part of the engine's interface.
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/image.h"

namespace veltran::detail {

// Rounds to the nearest integer with halves to even, as std::nearbyint does under the default
// rounding mode, but without a library call so loops over pixels stay vectorisable: adding and
// removing 2^52 leaves no fraction bits, and the addition itself rounds half to even.
inline double roundEven(double v)
{
    constexpr double kTwo52 = 4503599627370496.0;
    const double big = std::copysign(kTwo52, v);
    return std::fabs(v) < kTwo52 ? (v + big) - big : v;
}

// Rounded value clamped to a byte.
inline std::uint8_t roundToByte(double v)
{
    const double r = roundEven(v);
    return r > 254.0 ? 255 : r >= 1.0 ? std::uint8_t(r) : 0;  // NaN goes to 0
}

// Rounded value of a blend of bytes with weights in 0..1, so 0 ≤ v ≤ 255 up to rounding
// error: the same result as roundToByte, without branches, so the loops vectorise.
inline std::uint8_t roundBlend(double v)
{
    constexpr double kTwo52 = 4503599627370496.0;
    const double r = (v + kTwo52) - kTwo52;
    return std::uint8_t(int(r < 255.0 ? r : 255.0));
}

// Bilinear blend of the four neighbours a (x0, y0), b (x0 + 1, y0), c (x0, y0 + 1),
// d (x0 + 1, y0 + 1), in the evaluation order every bilinear transform of the program uses.
inline double bilinear(double a, double b, double c, double d, double fx, double fy)
{
    const double gx = 1.0 - fx;
    return (1.0 - fy) * (gx * a + fx * b) + fy * (gx * c + fx * d);
}

// round(q / 255) for the sharpening step. The fraction is a multiple of 1/255 and so never
// exactly one half, which makes this integer rounding the same as rounding the floating-point
// quotient. Past 256 the sharpened byte is 0 or 255 whatever the quotient, so |q| is capped
// there; that keeps the division in 16 bits, where it needs no multiply and vectorises.
inline int sharpenQuotient(int q)
{
    const int a = (q < 0 ? (-q < 65280 ? -q : 65280) : (q < 65280 ? q : 65280)) + 127;
    const int t = (a + 1 + (a >> 8)) >> 8;  // a div 255, exact up to 65534
    return q < 0 ? -t : t;
}

// The sharpened byte round(centre − k·(blur − centre) / 255), clamped to 0..255.
inline std::uint8_t sharpenByte(int centre, int blur, int k)
{
    const int v = centre - sharpenQuotient(k * (blur - centre));
    return std::uint8_t(v > 254 ? 255 : v < 1 ? 0 : v);
}

// Row y of src as grey bytes (greybmp's rule) into out, src.width() of them.
void greyrow(const Image& src, int y, std::uint8_t* out);

inline void requireSameShape(const Image& a, const Image& b, const char* what)
{
    if (a.width() != b.width() || a.height() != b.height() || a.format() != b.format())
        throw std::invalid_argument(std::string(what) + ": pictures of different size or format");
}

inline void requireBgr(const Image& a, const char* what)
{
    if (a.isGrey()) throw std::invalid_argument(std::string(what) + ": needs a 24-bit picture");
}

}  // namespace veltran::detail
