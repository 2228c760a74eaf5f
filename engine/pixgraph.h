// The pixel primitives the stacking engine and the editing tools rest on: grey conversion,
// halving, resampling, tone curves, sharpening, outlier removal, geometric transforms, the
// three-scale contrast map of a source frame, colour saturation and the file-name time code.
//
// All are free functions without state. Functions with a source and a target read the first
// and write the second; the two may be the same object unless said otherwise. Integer rules
// are exact: division truncates toward zero, rounding is to nearest with halves to even, and
// bytes are clamped where noted, so pictures compare byte for byte with any other faithful
// implementation. Mismatched picture sizes or formats are programming errors and throw
// std::invalid_argument, except where a user's series can cause them (minmaxmean).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/image.h"

namespace veltran {

// dst := grey picture of src's size, grey = (47·B + 128·G + 80·R + 127) >> 8.
// A grey src is treated as B = G = R.
void greybmp(const Image& src, Image& dst);

// Paints the whole picture in one colour, given in the toolkit convention (low byte red,
// middle byte green, high byte blue). A grey picture gets the colour's grey by greybmp's rule.
void fillbmp(Image& image, std::uint32_t colour);

// dst := src at half width and height ((w + 1) div 2 × (h + 1) div 2, same format), each
// byte the rounded mean of a 2×2 block. The last output row and column stay black.
void halfsize(const Image& src, Image& dst);

// dst := src resampled bilinearly to newWidth × newHeight (same format). The source
// coordinates are scaled by (size − 1) / newSize, so the last row and column map strictly
// inside the source; pixels whose source falls outside stay black.
void resample(const Image& src, Image& dst, int newWidth, int newHeight);

// One stage of resizebmp.
struct ResizeStage {
    int width = 0;
    int height = 0;
    friend bool operator==(const ResizeStage&, const ResizeStage&) = default;
};

// The resample stages resizebmp goes through from width × height to newWidth × newHeight:
// one stage, or two when enlarging or shrinking by more than 3.01 in width.
std::vector<ResizeStage> resizestages(int width, int height, int newWidth, int newHeight);

// Like resample, through the stages of resizestages; src is never changed.
void resizebmp(const Image& src, Image& dst, int newWidth, int newHeight);

// Running per-byte minimum, maximum and mean of a series. n is the number of pictures
// already accumulated; n = 0 makes all three copies of src. Throws UserError when src's size
// differs from the running pictures'. With `threads` above 1 bands of rows run on threads of
// their own (the same bytes).
void minmaxmean(const Image& src, Image& darkest, Image& brightest, int n, Image& mean, int threads = 1);
// The same for the pictures given; a null one is left out.
void runningstats(const Image& src, Image* darkest, Image* brightest, int n, Image* mean, int threads = 1);

// Tone curve t(v) = v + ((v − 127)·amount + 63) div 127 (clamped to 0..255) applied to the
// bytes of dst above 127 (half = 1) or below 127 (otherwise), taking the new value from src's
// byte. Amount 0 changes nothing; 127 is never changed. src and dst must have the same shape.
void tonestretch(const Image& src, Image& dst, int amount, std::uint8_t half);
// What tonestretch(image, image, amount, half) makes of each byte value, as a table, so that
// several curves run in place can be applied in one pass.
std::array<std::uint8_t, 256> tonestretchtable(int amount, std::uint8_t half);
// Every byte of the picture through the table, in place.
void mapbytes(Image& image, const std::array<std::uint8_t, 256>& table);

// Unsharp mask with a 5×5 kernel spread by radius (clamped to 1..10) pixels; a negative
// percent softens. dst := src first; the border of 2·radius rows and pixels keeps src's
// values. With src and dst the same picture, reads above and to the left see replaced bytes.
void sharpen(const Image& src, Image& dst, std::uint8_t radius, int percent);

// Replaces every inner pixel whose colour differs from its 3×3 mean by more than threshold
// with the median (by B + G + R) of the 3×3 neighbourhood. Reads never see replaced pixels.
// 24-bit pictures only.
void despeckle(const Image& src, Image& dst, std::uint8_t threshold);

// Rotates the content by angle degrees about (cx, cy), bilinearly; pixels whose source lies
// outside keep their old value.
void rotatebmp(Image& image, int cx, int cy, double angle);

// Scales the content about the picture's centre by fy vertically and fx horizontally
// (above 1 enlarges); pixels whose source lies outside keep their old value. Nothing
// happens when both factors lie within 0.999..1.001.
void zoombmp(Image& image, double fy, double fx);

// Moves the content by whole pixels: positive dx moves it left, positive dy up. Pixels
// whose source lies outside keep their old value.
void shiftbmp(Image& image, int dx, int dy);

// |a − b| of two bytes.
constexpr std::uint8_t absdiff(std::uint8_t a, std::uint8_t b) { return a > b ? a - b : b - a; }

// The three-scale local-contrast map of src: blue fine (Laplace radius 1, smoothed), green
// medium (radius 3, smoothed), red coarse (green spread over a step that grows with the
// picture's diagonal). factor scales the Laplace sums; fixed_filter 11..13 widens the coarse
// scale. map takes src's size as a 24-bit picture.
void contrastmap(const Image& src, Image& map, double factor, int fixed_filter = 5);

// The same three scales as grey pictures of src's size, one per scale: what the scoring pass
// reads, without putting the channels together and taking them apart again.
struct ContrastPlanes {
    Image fine, mid, coarse;
};
// With `threads` above 1 bands of rows are made on threads of their own (the same bytes).
void contrastplanes(const Image& src, ContrastPlanes& planes, double factor, int fixed_filter = 5, int threads = 1);

// Byte `channel` of every map pixel at least radius from the edge := round(Laplace sum of the
// grey picture at that radius · 0.45 · factor), clamped to 0..255. Other bytes are untouched.
void laplacecontrast(const Image& grey, Image& map, int radius, int channel, double factor);

// Smooths map channel 0 with a 3×3 kernel of step 1 and channel 1 with step 2 (weights 2, 3,
// 12, sum 32), both reading the map as it was on entry. The outer rows and pixels keep theirs.
void smoothcontrast(Image& map);

// Map byte `channel` := weighted 7×7 spread (weights sum 92) of channel 1 at a step of
// round(diagonal) / divisor pixels, the divisor reduced by 80 per fixed_filter step above 10.
void spreadcontrast(Image& map, int divisor, int channel, int fixed_filter);

// Five characters for day, hour, minute, second and a 62nd of the second (0–9, A–Z, a–z),
// read from the host's clock after letting pending window events run.
std::string timecode(const Host& host);

// Colour saturation in percent around each pixel's luminance; 100 changes nothing, 0 gives
// grey. 24-bit pictures only.
void setsat(Image& image, std::uint16_t percent);

}  // namespace veltran
