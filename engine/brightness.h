// Brightness and colour cast of a frame: the brightness measure from random samples of the
// central 80 %, the constant shift that brings a frame to a target brightness, the colour
// proposed as background or white-balance target, and the white-balance gains and rule.
#pragma once

#include <cstdint>

#include "engine/image.h"

namespace veltran {

// The one generator of the random samples. Every measure and proposal starts it afresh from
// the same seed, so a series gives the same samples, and thus the same files, on every run and
// machine; frames of one size are sampled at the same places, which is what makes their
// measures comparable.
class SampleRandom {
public:
    static constexpr std::uint32_t kDefaultSeed = 20240613u;
    explicit SampleRandom(std::uint32_t seed = kDefaultSeed) : state_(seed) {}
    // A whole number uniform in 0 .. n − 1 (0 when n ≤ 0).
    int below(int n);

private:
    std::uint64_t next();
    std::uint64_t state_;
};

// The brightness measure 0 .. 85: 1000 pixels of the central 80 % (rows height·8 div 10 values
// from height div 10, columns likewise), the sum of 11·B + 59·G + 30·R over them divided by
// 300000 and rounded (halves to even).
int brightnessmeasure(const Image& picture, std::uint32_t seed = SampleRandom::kDefaultSeed);

// Every byte v of the picture becomes v + h, kept within 0 .. 255 (nothing changes for h = 0).
void shiftbrightness(Image& picture, int h);

// `searchbgcolour`: the median by B + 4·G + 2·R of 199 pixels drawn from the whole picture.
Image::Bgr searchbgcolour(const Image& picture, std::uint32_t seed = SampleRandom::kDefaultSeed);

// The white-balance gains of a target colour: L0 = (28·B0 + 150·G0 + 77·R0) >> 8 and for each
// channel (L0 − c0)·255 div L0, truncated. A target with L0 = 0 (black or nearly) has none and
// is refused with a UserError.
struct WhiteBalanceGains {
    int b = 0, g = 0, r = 0;
    friend bool operator==(const WhiteBalanceGains&, const WhiteBalanceGains&) = default;
};
WhiteBalanceGains whitebalancegains(Image::Bgr target);

// Every pixel: L = (28·B + 150·G + 77·R) >> 8 before any channel changes, then each channel c
// gains L·k_c div 255 (truncated), kept within 0 .. 255.
void whitebalance(Image& picture, const WhiteBalanceGains& gains);

}  // namespace veltran
