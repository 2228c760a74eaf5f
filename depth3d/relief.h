// Relief shading for the 3D views: a grey picture of the depth map, mixed with the result's
// grey structure and dotted with shadows on slopes lit from the top left, projected in place
// of the result's colours.
#pragma once

#include <cstdint>

#include "engine/image.h"

namespace veltran {

// The relief dialog's three numbers, each taken as one unsigned byte.
struct ReliefSettings {
    std::uint8_t density = 70;    // Eddotdensity: % of pixels that get a shadow value
    std::uint8_t intensity = 80;  // Edintensity: strength of the shadows
    std::uint8_t overlay = 40;    // EdStructureOverlay: % of the result's grey structure
};

// The shadow dots' random numbers: one generator with a fixed default seed, so the same
// input gives the same picture on every run. A relief draws one number per pixel, so each
// 64-bit draw (splitmix64) gives four of them, 16 bits each scaled to 0 … 99.
struct ReliefRandom {
    std::uint64_t state = 19790131u;
    std::uint64_t bits = 0;
    int left = 0;
    int percent()
    {
        if (left == 0) {
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            bits = z ^ (z >> 31);
            left = 4;
        }
        const int p = int(((bits & 0xFFFFu) * 100u) >> 16);
        bits >>= 16;
        --left;
        return p;
    }
};

// `blendgrey`: a := (k·a + (256 − k)·b) >> 8 with k = round(256·x), rows 1 … and bytes 0 …
// 3·width − 3 of each row; nothing when x lies within 0.1 of 1.
void blendgrey(Image& a, const Image& b, long double x);

// `relief`: `image` (a copy of the result) becomes the relief picture of the coloured depth map.
void relief(Image& image, const Image& depthmap, const ReliefSettings& settings, ReliefRandom& random);

}  // namespace veltran
