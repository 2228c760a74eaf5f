// The depth projection behind the 3D views: the depth index is smoothed and its unreliable
// pixels sunk to the back, then every pixel of the result is turned about three axes by its
// depth and drawn into a right-eye and a left-eye view, far pixels first.
#pragma once

#include <cstdint>

#include "engine/image.h"

namespace veltran {

// cos((a + b) degrees) with a + b brought into 0..360 first. The views take cosdeg(0, angle)
// as an angle's cosine and −cosdeg(90, angle) as its sine, in 80-bit arithmetic, so that an
// angle of 0 has the tiny non-zero sine every other implementation of the same rule has.
long double cosdeg(long double a, long double b);

// `channelfilter`: dst := src, then byte `offset` of every pixel two or more pixels inside
// the edge (rows 2 .. h − 3, pixels 2 .. w − 4) moves by amount % away from (a negative
// amount: toward) the weighted mean of its eight neighbours two pixels away. With src and dst
// the same picture the filter runs in place: rows above and pixels to the left already hold
// filtered values. 24-bit pictures.
void channelfilter(const Image& src, Image& dst, int amount, int step, int offset);

// `smoothdepth`: the depth byte (red) of the depth index replaced twice by the mean of its
// neighbours, in place.
void smoothdepth(Image& depthindex);

// `sinkbackground`: pixels (3 .. w − 4, rows 3 .. h − 3) whose score (blue) is below the
// limit get the farthest depth, 255.
void sinkbackground(Image& depthindex, std::uint8_t contrastLimit);

// The depth codes the projection reads, as a grey plane: the depth byte of the depth index
// with unreliable pixels sunk (when asked) and smoothed twice, the bytes sinkbackground and
// smoothdepth would leave there, while the depth index itself stays as it is.
Image projectiondepth(const Image& depthindex, bool sink, std::uint8_t contrastLimit);

// What the projection takes from the 3D dialog, already converted.
struct ProjectionSettings {
    long double x_angle = 0;       // α, degrees about the horizontal axis (Edx)
    long double z_angle = 0;       // γ, degrees about the viewing axis (Edz)
    long double view_right = 0;    // β_A, degrees about the vertical axis for the right view
    long double view_left = 0;     // β_B, the same for the left view
    int zaxis_percent = 40;        // length of the z axis in % of the picture height (Edzf)
    std::uint16_t seam = 1;        // "Enlarge pixel depth" (Edseam)
    long double perspective = 0;   // p = Edperspect / 100; applied above 0.001
    int shift = 0;                 // "Distance": right view moves right, left view left
    bool stereo = true;            // also draw the left view
    bool every_pixel = true;       // "Mean": project every pixel, not only those above the limit
    std::uint8_t contrast_limit = 0;
    int stacked_count = 0;         // frames of the stack; half of it is the depth of the order test
};

// One pixel's place in the views: columns of the right and left view and height above the
// bottom, after perspective and distance; D is its depth coordinate in the right view.
struct ProjectedPoint {
    long long x_right = 0, x_left = 0, h = 0;
    long double depth = 0;
    friend bool operator==(const ProjectedPoint&, const ProjectedPoint&) = default;
};

// The geometry of one projection: the angles' sines and cosines, the z axis length, the fill
// count and the centre of a picture of the given size.
struct ViewGeometry {
    ViewGeometry(const ProjectionSettings& settings, int width, int height);

    // `projectpoint` of pixel (x, y) at depth z, literally in the order of its formulas.
    ProjectedPoint project(int x, int y, long double z) const;
    // z of a depth code: round((code − 127) / 255 × zlen).
    long double depthof(std::uint8_t code) const;

    ProjectionSettings set;
    int width = 0, height = 0;
    int zlen = 0;   // (height × zaxis_percent + 50) div 100
    int cx = 0, cy = 0;
    int fill = 0;   // q: each pixel is drawn as a q × q block
    long double sin_x = 0, cos_x = 0, sin_z = 0, cos_z = 0;
    long double sin_r = 0, cos_r = 0, sin_l = 0, cos_l = 0;
    bool right_to_left = false;  // column order: far pixels first
    bool bottom_to_top = false;  // row order
};

// `rotate` (projection job): right and left views of `colours` (the result) drawn over
// `canvas` (the background, or a picture in the background colour), each pixel at the depth
// code of `depth` (a grey plane) and drawn or not by its score in the depth index's blue
// byte. All pictures have the same size; the left view is made and drawn only with stereo.
void rotate(const Image& colours, const Image& depthindex, const Image& depth, const Image& canvas,
            const ProjectionSettings& settings, Image& right, Image& left);
// The same with the depth codes of the depth index's red byte as they are.
void rotate(const Image& colours, const Image& depthindex, const Image& canvas, const ProjectionSettings& settings,
            Image& right, Image& left);

}  // namespace veltran
