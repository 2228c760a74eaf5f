// Half-size reductions of a picture for showing it at small zooms: each pixel is the rounded
// mean of the 2×2 block it covers (of the pixels that exist, at an odd last row or column), so
// a shrunk view is smooth instead of skipping pixels. The reduction of width w is (w + 1) div 2.
#pragma once

#include "engine/image.h"

namespace veltran {

// dst := src at half size (24-bit; a grey source becomes grey 24-bit pixels).
void halveForDisplay(const Image& src, Image& dst);

// Recomputes the part of an existing reduction `dst` of `src` that covers source columns
// x0 … x1 − 1 and rows y0 … y1 − 1 (after those source pixels changed).
void halveForDisplay(const Image& src, Image& dst, int x0, int y0, int x1, int y1);

}  // namespace veltran
