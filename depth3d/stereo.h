// Stereo pictures from a right-eye and a left-eye view: red-cyan anaglyphs by colour matrix,
// row-interlaced and over-under pictures, views side by side and the four-panel picture.
#pragma once

#include <array>
#include <vector>

#include "engine/image.h"
#include "engine/workspace.h"

namespace veltran {

// 18 weights in thousandths: output red, green and blue (rows), each from left red, green,
// blue and right red, green, blue.
using AnaglyphMatrix = std::array<int, 18>;
AnaglyphMatrix anaglyphmatrix(AnaglyphMode mode);

// `mixviews`: out := the anaglyph of the two views (same size): every channel the weighted
// sum of both pixels' channels, divided by 1000 toward zero and clamped (above 254 → 255).
void mixviews(const AnaglyphMatrix& m, const Image& left, const Image& right, Image& out);

// `interlaceviews`' picture: rows 1, 3, 5, … below (height − 1) of `a` replace those of `b`.
void interlaceviews(const Image& a, Image& b);

// `stackviews`' picture: `a` squeezed to half height on top of `b` squeezed below it, taking
// every even row; with an odd height the last row stays as in `b`.
Image stackviews(const Image& a, const Image& b);

// The views next to one another, left to right, all of the first one's height.
Image sidebyside(const std::vector<const Image*>& views);

// Four panels at half size: right and left view on top, left and right below. Columns and
// rows that no panel covers (odd sizes) are black.
Image panel4(const Image& right, const Image& left);

}  // namespace veltran
