// The brush outline that follows the mouse for the retouching and cloning tools (`drawoutline`,
// `kreisweg`): which figures are shown for a brush at (x, y), and the bookkeeping of what is
// shown. The figures are display overlays: they are never part of the picture's pixels.
#pragma once

#include <optional>
#include <vector>

#include "editing/image_window_state.h"

namespace veltran::outline {

// A figure in picture pixels: an ellipse inside its bounding box, or a line between two points.
struct Figure {
    enum class Kind { Ellipse, Line } kind = Kind::Ellipse;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const Figure&, const Figure&) = default;
};

struct Context {
    int mouse_tool = 0;
    bool synopsis_on = false;
    int load_width = 0;
    int load_height = 0;
};

struct Shown {
    std::vector<Figure> picture;           // over the image window's picture
    std::optional<Figure> result;          // over the result window's picture
    bool empty() const { return picture.empty() && !result; }
};

// False when the brush reaches into the two-pixel border zone, where no outline is drawn.
bool fitsInside(int x, int y, int r, int width, int height);

// `drawoutline` (x, y, r): erases what is shown (see erase), then, unless the brush touches
// the border zone, records the new outline in the state and returns the figures to show: the
// ring around the brush; for Clone to result (tool 2, or the paintbrush with synopsis) the same
// ring shifted by the clone offset over the result picture; for Clone within image (tool 3) a
// second ring at the source when it lies inside the picture, and the guide line from the fixed
// guide point while the source is not set yet.
Shown draw(ImageWindowState& s, int x, int y, int r, const Context& c);

// `kreisweg`: nothing when no outline is shown; otherwise outline_shown and guide_line_shown
// become false and outline_radius 0. Returns whether there was something to erase.
bool erase(ImageWindowState& s);

}  // namespace veltran::outline
