// Pictures drawn into pictures: a picture or the clipboard's picture at a position, a filled
// bar (the scale bar), a picture centred in a larger coloured frame, the numbered names of
// crops and annotated copies, and a grey height picture turned into the depth data.
#pragma once

#include <string>

#include "engine/image.h"
#include "engine/workspace.h"

namespace veltran {

// Draws `over` with its top-left corner at (x, y); the parts outside `picture` are left out.
void drawpicture(Image& picture, const Image& over, int x, int y);

// Fills columns x … x + w − 1 and rows y … y + h − 1 with `colour`, left out outside the
// picture; nothing for a width or height below 1.
void drawbar(Image& picture, int x, int y, int w, int h, Image::Bgr colour);

// Where a picture of `size` pixels lies in a frame of `newSize`: (newSize + 1 − size) div 2.
int frameoffset(int newSize, int size);
// A frame of width × height in `colour` with `picture` drawn at (ox, oy).
Image drawinframe(const Image& picture, int width, int height, Image::Bgr colour, int ox, int oy);

// A numbered name: stem + "-01" … "-09", then "-10", "-11", … + extension, the first for which
// `exists` is false ("clip" for crops).
template <class Exists>
std::string numberedname(const std::string& stem, const std::string& extension, const Exists& exists)
{
    for (int n = 1;; ++n) {
        const std::string name = stem + (n <= 9 ? "-0" : "-") + std::to_string(n) + extension;
        if (!exists(name)) return name;
    }
}

// The extension a numbered name gets: the output format, or ".jpg" while it is "asis" (what
// saving a name without extension makes of it).
std::string numberedextension(const std::string& outputFormat);

// "Copy to depth map": a grey height picture becomes bmp_load and the depth data. bmp_depthmap
// and bmp_depthindex get its size, grey (127) and blue 0, green 127, red 127; for rows and
// columns 1 … size − 2 whose right neighbour is not a near-grey, near-middle pixel, the pixel
// and that neighbour get the depth code d = 255 − green of the pixel: blue 127 and red d in the
// depth index, colour d of the depth colour table in the depth map.
void copytodepthmap(Workspace& ws, const Image& picture);

}  // namespace veltran
