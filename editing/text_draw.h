// Text drawn straight into a picture's pixels without background: a line in a named font,
// size, colour and style, horizontal or turned 90° counter-clockwise so that it runs upwards.
// Fonts are found by name through the system's font configuration, so a name that is not
// installed ("arial" on a machine without it) resolves to the metric-compatible face.
#pragma once

#include <string>

#include "engine/image.h"

namespace veltran {

struct TextFont {
    std::string name = "arial";
    int size = 12;              // points at 96 dots per inch (12 points: 16 pixels)
    Image::Bgr colour{0, 0, 0};  // the toolkit's default font colour, black
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

// The pixel height of a font size in points.
int textpixelsize(int points);

// The box the text covers before it is turned: `width` along the line, `height` from the top of
// the cell (ascent) to its bottom (descent).
struct TextExtent {
    int width = 0;
    int height = 0;
};
TextExtent textextent(const std::string& text, const TextFont& font);

// Writes `text` (UTF-8) with the top-left corner of its cell at (x, y); with `vertical` the
// cell is turned about (x, y) by 90° counter-clockwise, so the line runs upwards from y and the
// glyphs stand to the right of x. Pixels outside the picture are left out. Glyph edges are
// blended with the picture. Throws UserError when no font at all is installed.
void drawtext(Image& picture, int x, int y, const std::string& text, const TextFont& font, bool vertical);

}  // namespace veltran
