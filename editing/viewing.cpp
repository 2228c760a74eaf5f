// Zoom steps, fitting, coordinate mapping, read-out and list stepping of the image window.
#include "editing/viewing.h"

#include <algorithm>

namespace veltran::viewing {

// Inverse of displayedSide: at zoom 50 a displayed position of 150 maps to picture pixel 300.
int pictureCoordinate(double displayed, double zoom) { return roundToInt(displayed * 100.0 / zoom); }

int displayedSide(double zoom, int side) { return roundToInt(zoom * side / 100.0); }

Size displayedSize(double zoom, Size picture)
{
    return {displayedSide(zoom, picture.width), displayedSide(zoom, picture.height)};
}

double zoomOutStep(double zoom)
{
    // Thresholds are strict, so 125 steps to 100 and then by 10; at 5 % or less the zoom stays
    // put.
    if (zoom > 100) return -25;
    if (zoom > 30) return -10;
    if (zoom > 5) return -5;
    return 0;
}

double zoomInStep(double zoom)
{
    // From 25 the step is 5 to 30, then 10 to 100, then 25.
    if (zoom < 30) return 5;
    if (zoom < 100) return 10;
    return 25;
}

bool zoomFits(double zoom, Size picture)
{
    const double side = std::max(picture.width, picture.height);
    return zoom * side / 100.0 <= kLargestDisplaySide;
}

std::string zoomText(double zoom) { return std::to_string(roundToInt(zoom)) + "%"; }

namespace {
// The height limit shared by both fits: the displayed height must not exceed window height − 70.
double limitToHeight(double zoom, Size window, Size picture)
{
    const int room = window.height - 70;
    // Shrinks only when the displayed height would exceed the room: window height 570 and picture
    // height 1000 at zoom 80 give 800 > 500, so the zoom becomes 50.
    if (room < roundToInt(picture.height * zoom / 100.0)) zoom = roundEven(room * 100.0 / picture.height);
    // A window 70 pixels high or less makes room zero or negative; the floor of 1 keeps the
    // picture visible.
    return std::max(zoom, 1.0);
}
}  // namespace

double fitZoom(Size window, Size picture)
{
    // Guards the divisions by picture width and height below.
    if (picture.width <= 0 || picture.height <= 0) return 100;
    const double zoom = roundEven((window.width - 28) * 100.0 / picture.width);
    return limitToHeight(zoom, window, picture);
}

double loadZoom(Size window, Size picture)
{
    if (picture.width <= 0 || picture.height <= 0) return 100;
    const int room = window.width - 28;
    // Room 972 against a 2000-wide picture gives 48.6, rounded to 49.
    const double zoom = room < picture.width ? roundEven(room * 100.0 / picture.width) : 100.0;
    return limitToHeight(zoom, window, picture);
}

// For side 2000 and step 10 the displayed side grows by 200, so the saved position moves by 100.
int stepScroll(double step, int side, int saved) { return roundToInt(step * side * 0.005 + saved); }

int hundredPercentScroll(int saved, double zoom) { return roundToInt(saved * 100.0 / zoom); }

std::string readoutCaption(const Image& picture, int x, int y)
{
    Image::Bgr c;
    if (x >= 1 && x < picture.width() && y >= 1 && y < picture.height()) c = picture.pixel(x, y);
    return "V E L T R A N  Image window X/Y: " + std::to_string(x) + "/" + std::to_string(y) +
           " R/G/B: " + std::to_string(c.r) + "/" + std::to_string(c.g) + "/" + std::to_string(c.b);
}

int neighbourEntry(int selected, int count, int delta)
{
    if (count <= 0) return -1;
    // Backward from the first entry or from none (count 5, selected 0 or −1) wraps to 4.
    if (delta < 0) return selected <= 0 || selected >= count ? count - 1 : selected - 1;
    // Forward from the last entry or from none wraps to 0.
    return selected < 0 || selected >= count - 1 ? 0 : selected + 1;
}

}  // namespace veltran::viewing
