// Drawing pictures, bars and frames into pictures, and the height picture as depth data.
#include "editing/framing.h"

#include <algorithm>
#include <cstring>

#include "engine/pixgraph.h"

namespace veltran {

// Only the overlap of the two pictures is visited. For example, with x = −5, an `over` 20 wide and
// a picture 10 wide, x0 = 0 and x1 = min(10, 15) = 10, so columns 5 … 14 of `over` are drawn.
void drawpicture(Image& picture, const Image& over, int x, int y)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The end is summed in long long, so a large x plus the width cannot overflow int before the
    // minimum is taken.
    const int x1 = std::min<long long>(picture.width(), (long long)x + over.width());
    const int y1 = std::min<long long>(picture.height(), (long long)y + over.height());
    if (x0 >= x1 || y0 >= y1) return;
    // When either side is grey, each pixel is copied through pixel and setPixel. The row copy
    // below assumes three bytes per pixel on both sides.
    if (picture.isGrey() || over.isGrey()) {
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) picture.setPixel(px, py, over.pixel(px - x, py - y));
        return;
    }
    for (int py = y0; py < y1; ++py)
        std::memcpy(picture.row(py) + 3 * std::size_t(x0), over.row(py - y) + 3 * std::size_t(x0 - x),
                    3 * std::size_t(x1 - x0));
}

void drawbar(Image& picture, int x, int y, int w, int h, Image::Bgr colour)
{
    if (w < 1 || h < 1) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = int(std::min<long long>(picture.width(), (long long)x + w));
    const int y1 = int(std::min<long long>(picture.height(), (long long)y + h));
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) picture.setPixel(px, py, colour);
}

// An odd leftover goes to the left or top. A size of 4 in 11 gives (11 + 1 − 4) div 2 = 4, leaving
// 4 before and 3 after; in 10 it gives 3 before and 3 after.
int frameoffset(int newSize, int size) { return (newSize + 1 - size) / 2; }

Image drawinframe(const Image& picture, int width, int height, Image::Bgr colour, int ox, int oy)
{
    checkNewPictureSize(width, height, "A frame");
    Image frame(width, height);
    // The whole frame is filled first, so whatever the picture does not cover (also with negative
    // or large offsets) keeps the frame colour.
    drawbar(frame, 0, 0, width, height, colour);
    drawpicture(frame, picture, ox, oy);
    return frame;
}

std::string numberedextension(const std::string& outputFormat)
{
    return outputFormat == "asis" ? ".jpg" : outputFormat;
}

void copytodepthmap(Workspace& ws, const Image& picture)
{
    ws.bmp_load = picture;
    ws.bmp_depthmap.resize(picture.width(), picture.height());
    // 0x7F7F7F is 127 in each channel, the mid grey every depth map pixel starts with.
    fillbmp(ws.bmp_depthmap, 0x7F7F7F);
    ws.load_width = std::uint16_t(picture.width());
    ws.load_height = std::uint16_t(picture.height());
    const int w = picture.width(), h = picture.height();
    ws.bmp_depthindex.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ws.bmp_depthindex.setPixel(x, y, {0, 127, 127});
    // Rows and columns 0 and size − 1 are skipped, so x + 1 stays inside the picture and the
    // border keeps the default values.
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            const Image::Bgr n = picture.pixel(x + 1, y);
            const int b = n.b - 127, g = n.g - 127, r = n.r - 127;
            const int bg = n.b - n.g, rg = n.r - n.g;
            // The neighbour (130, 127, 125) gives 9 + 0 + 4 = 13 ≤ 900 and 3² + (−2)² = 13 ≤ 400,
            // so it is skipped as near-grey and near the middle.
            if (b * b + g * g + r * r <= 900 && bg * bg + rg * rg <= 400) continue;
            // Green is a byte, so d lies in 0 … 255; a green of 200 gives d = 55.
            const int d = 255 - picture.pixel(x, y).g;
            const Image::Bgr code = ws.depth_colours[std::size_t(d)];
            // The neighbour x + 1 keeps this code unless the next column's own test writes over
            // it.
            for (int px : {x, x + 1}) {
                ws.bmp_depthindex.setPixel(px, y, {127, 127, std::uint8_t(d)});
                ws.bmp_depthmap.setPixel(px, y, code);
            }
        }
}

}  // namespace veltran
