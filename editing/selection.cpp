// Selection rectangle: corners, fixed ratios, edge limits, captions and the copied area.
#include "editing/selection.h"

#include <algorithm>
#include <cstring>

namespace veltran::selection {

bool drawn(const ImageWindowState& s) { return s.sel_x0 != s.sel_x1 || s.sel_y0 != s.sel_y1; }

bool usable(const ImageWindowState& s) { return s.sel_x0 != s.sel_x1 && s.sel_y0 != s.sel_y1; }

void clear(ImageWindowState& s) { s.sel_x0 = s.sel_y0 = s.sel_x1 = s.sel_y1 = 0; }

void start(ImageWindowState& s, int x, int y, int width, int height)
{
    // The upper bound is max(width, 0) so clamp's range stays valid even for a negative size.
    s.sel_x0 = s.sel_x1 = std::clamp(x, 0, std::max(width, 0));
    s.sel_y0 = s.sel_y1 = std::clamp(y, 0, std::max(height, 0));
}

namespace {
struct Ratio {
    int across;  // width units
    int down;    // height units
};

Ratio ratioOf(int cropRatio)
{
    switch (cropRatio) {
    case 16: return {16, 9};
    case 4: return {4, 3};
    case 3: return {3, 2};
    // Any crop ratio other than 16, 4 or 3 is treated as 1:1.
    default: return {1, 1};
    }
}
}  // namespace

void drag(ImageWindowState& s, int x, int y, int cropRatio, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The moving corner's y follows the mouse, and with a ratio x is derived from it.
    s.sel_y1 = std::clamp(y, 0, height);
    if (cropRatio == 0) {
        s.sel_x1 = std::clamp(x, 0, width);
        return;
    }
    const Ratio r = ratioOf(cropRatio);
    // For 16:9 with the start at (100, 50) and the mouse at y 140, units = 90 / 9 = 10 and x1 =
    // 260. With width 200, maxUnits = 6, so y1 becomes 104 and x1 116.
    int units = (s.sel_y1 - s.sel_y0) / r.down;  // truncates toward zero, as div does
    const int maxUnits = (width - s.sel_x0) / r.across;
    // minUnits keeps x1 ≥ 0 when units are negative: dragging upward also moves x1 left of the
    // start.
    const int minUnits = -(s.sel_x0 / r.across);
    if (units > maxUnits || units < minUnits) {
        units = std::clamp(units, minUnits, maxUnits);
        s.sel_y1 = s.sel_y0 + units * r.down;
    }
    s.sel_x1 = s.sel_x0 + units * r.across;
}

Area area(const ImageWindowState& s)
{
    // The corners are ordered, so a selection dragged up or left still gives x0 ≤ x1 and y0 ≤ y1.
    return {std::min(s.sel_x0, s.sel_x1), std::min(s.sel_y0, s.sel_y1), std::max(s.sel_x0, s.sel_x1),
            std::max(s.sel_y0, s.sel_y1)};
}

Image copyArea(const Image& picture, Area a)
{
    // Each end is clamped to its start, so an area outside the picture gives an empty image
    // instead of a negative size.
    a.x0 = std::clamp(a.x0, 0, picture.width());
    a.x1 = std::clamp(a.x1, a.x0, picture.width());
    a.y0 = std::clamp(a.y0, 0, picture.height());
    a.y1 = std::clamp(a.y1, a.y0, picture.height());
    Image out(a.width(), a.height());
    if (picture.isGrey()) {
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, picture.pixel(a.x0 + x, a.y0 + y));
        return out;
    }
    for (int y = 0; y < out.height(); ++y)
        std::memcpy(out.row(y), picture.row(a.y0 + y) + 3 * std::size_t(a.x0), out.rowBytes());
    return out;
}

std::string startCaption(const ImageWindowState& s)
{
    return "Xo/Yo: " + std::to_string(s.sel_x0) + "/" + std::to_string(s.sel_y0);
}

std::string dragCaption(const ImageWindowState& s)
{
    // The width and height are signed and turn negative when dragging up or left.
    return "X/Y: " + std::to_string(s.sel_x0) + "/" + std::to_string(s.sel_y0) + " W/H: " +
           std::to_string(s.sel_x1 - s.sel_x0) + "/" + std::to_string(s.sel_y1 - s.sel_y0);
}

}  // namespace veltran::selection
