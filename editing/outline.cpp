// Brush outline figures and their bookkeeping.
#include "editing/outline.h"

namespace veltran::outline {

// The brush box x − r … x + r must keep two pixels from each edge. With width 100, x = 10 and r =
// 8 fits (2 ≥ 2, 18 ≤ 98), but r = 9 does not.
bool fitsInside(int x, int y, int r, int width, int height)
{
    return !(x - r < 2 || x + r > width - 2 || y - r < 2 || y + r > height - 2);
}

namespace {
// The bounding box lies one pixel outside the radius, so the ring surrounds the brush pixels
// rather than covering them.
Figure ring(int x, int y, int r) { return {Figure::Kind::Ellipse, x - r - 1, y - r - 1, x + r + 1, y + r + 1}; }
}  // namespace

Shown draw(ImageWindowState& s, int x, int y, int r, const Context& c)
{
    // Erasing first means a brush in the border zone leaves nothing shown, with outline_shown
    // false.
    erase(s);
    Shown shown;
    if (!fitsInside(x, y, r, c.load_width, c.load_height)) return shown;
    s.outline_radius = r;
    s.outline_x = x;
    s.outline_y = y;
    const Figure main = ring(x, y, r);
    shown.picture.push_back(main);

    if (c.mouse_tool == 2 || (c.mouse_tool == 1 && c.synopsis_on)) {
        shown.result = ring(x + s.clone_dx, y + s.clone_dy, r);
    } else if (c.mouse_tool == 3) {
        const Figure source = ring(x - s.within_dx, y - s.within_dy, r);
        // The source ring is shown only when all its box coordinates lie strictly between 1 and
        // size − 1.
        const bool inside = source.x0 > 1 && source.y0 > 1 && source.x1 > 1 && source.y1 > 1 &&
                            source.x0 < c.load_width - 1 && source.x1 < c.load_width - 1 &&
                            source.y0 < c.load_height - 1 && source.y1 < c.load_height - 1;
        if (inside) shown.picture.push_back(source);
        const bool sourceUnset = s.within_source_x == s.within_target_x && s.within_source_y == s.within_target_y;
        // The guide_x > 0 test excludes the −1 that means no guide point. The source counts as
        // unset while it still equals the target.
        if (s.guide_x > 0 && sourceUnset) {
            shown.picture.push_back({Figure::Kind::Line, s.guide_x, s.guide_y, x, y});
            s.guide_line_shown = true;
        }
    }
    s.outline_shown = true;
    return shown;
}

bool erase(ImageWindowState& s)
{
    if (!s.outline_shown) return false;
    s.outline_shown = false;
    s.guide_line_shown = false;
    s.outline_radius = 0;
    return true;
}

}  // namespace veltran::outline
