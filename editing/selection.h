// The selection rectangle of the image window: starting and dragging it (with the fixed width
// to height ratios), the area it selects, its captions, and copying that area out of a picture.
#pragma once

#include <string>

#include "editing/image_window_state.h"
#include "engine/image.h"

namespace veltran::selection {

// Drawn: a rectangle shows while either coordinate of the corners differs.
bool drawn(const ImageWindowState& s);
// Usable for copying and cropping: both coordinates differ.
bool usable(const ImageWindowState& s);

// All four corners become 0 (no selection).
void clear(ImageWindowState& s);

// Left button down at picture pixel (x, y): both corners there, kept inside the picture of
// `width` × `height` (corners may lie on the far edge, width and height, so that the last
// column and row can be selected).
void start(ImageWindowState& s, int x, int y, int width, int height);

// Drag to picture pixel (x, y): the moving corner follows y, and x or the fixed ratio
// (`crop_ratio` 0 manual, 16 for 16:9, 4 for 4:3, 3 for 3:2, 1 and anything else 1:1):
// sel_x1 = sel_x0 + (h div q) × p for a p:q ratio, h = sel_y1 − sel_y0, div truncating.
// A ratio corner that would leave the picture is pulled back by whole ratio units, and the
// height then follows the same units, so the ratio holds exactly at the edge.
void drag(ImageWindowState& s, int x, int y, int cropRatio, int width, int height);

// The selected area, half open: columns x0 … x1 − 1, rows y0 … y1 − 1, corners ordered.
struct Area {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};
Area area(const ImageWindowState& s);

// A copy of the area's pixels (clipped to the picture), 24-bit.
Image copyArea(const Image& picture, Area a);

// "Xo/Yo: x/y" while the button goes down.
std::string startCaption(const ImageWindowState& s);
// "X/Y: x0/y0 W/H: w/h" with signed width and height while dragging.
std::string dragCaption(const ImageWindowState& s);

}  // namespace veltran::selection
