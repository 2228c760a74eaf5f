// How the image window views its picture: rounding, zoom steps, fitting a picture into the
// window, the mapping between displayed and picture pixels, the pixel read-out and stepping
// through the image list. No window toolkit: the window calls these with plain numbers.
#pragma once

#include <cmath>
#include <string>

#include "engine/image.h"

namespace veltran::viewing {

// Nearest whole number, halves to even: the one rounding of the image window.
inline double roundEven(double v) { return std::nearbyint(v); }
inline int roundToInt(double v) { return int(std::nearbyint(v)); }

struct Size {
    int width = 0;
    int height = 0;
};

// Widgets cannot be larger than this in either direction; zooming in stops short of it.
inline constexpr int kLargestDisplaySide = 16777215;

// Picture pixel under a displayed position: round(displayed × 100 / zoom).
int pictureCoordinate(double displayed, double zoom);
// Displayed length of a picture side: round(zoom × side / 100).
int displayedSide(double zoom, int side);
Size displayedSize(double zoom, Size picture);

// "[ - ]": −25 above 100 %, −10 above 30 %, −5 above 5 %, else 0 (no change).
double zoomOutStep(double zoom);
// "[+]": +5 below 30 %, +10 below 100 %, else +25.
double zoomInStep(double zoom);
// False when the zoom would make the displayed picture larger than a widget can be.
bool zoomFits(double zoom, Size picture);

// The zoom display item: round(zoom) followed by "%".
std::string zoomText(double zoom);

// Fit of the fit/100 % toggle: the picture fills window width − 28, or window height − 70 when
// that is the tighter limit; small pictures are enlarged. A whole number, at least 1 so the
// picture never vanishes in a tiny window. `window` is the window's outer size.
double fitZoom(Size window, Size picture);
// Zoom for a newly loaded series: 100 when the picture fits into window width − 28, else the
// width fit; then the same height limit as fitZoom. Never enlarges. At least 1.
double loadZoom(Size window, Size picture);

// Scroll position after a zoom step (`malpos`): the saved position moved by half of the
// picture's size change, round(step × side × 0.005 + saved).
int stepScroll(double step, int side, int saved);
// Scroll position when returning to 100 %: round(saved × 100 / zoom).
int hundredPercentScroll(int saved, double zoom);

// The caption of the pixel read-out:
// "V E L T R A N  Image window X/Y: x/y R/G/B: r/g/b". The colour is the picture's at (x, y)
// for 1 ≤ x < width and 1 ≤ y < height and 0/0/0 elsewhere (column 0 and row 0 included).
std::string readoutCaption(const Image& picture, int x, int y);

// "<- prev." (delta −1) and "next->" (+1): the neighbouring entry of a list of `count` entries
// whose selected index is `selected` (−1 for none), wrapping at both ends. −1 for an empty list.
int neighbourEntry(int selected, int count, int delta);

}  // namespace veltran::viewing
