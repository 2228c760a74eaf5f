// The stroke steps of the retouching and cloning tools: paint, blur, sharpen, clean background,
// clone within the picture and clone into the stacked result (with its depth map). Each step
// works on the pixels of a round brush of radius b around (x, y), in place, and returns the
// rectangle it may have changed, so the window repaints only that.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "engine/image.h"

namespace veltran {

// Picture pixels x0 … x1 − 1, y0 … y1 − 1; empty when x0 ≥ x1 or y0 ≥ y1.
struct StepArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    friend bool operator==(const StepArea&, const StepArea&) = default;
};

// The blur's random samples: one generator with a fixed default seed, so a stroke gives the
// same pixels on every run and machine.
struct RetouchRandom {
    std::mt19937 generator{20220715u};
    // A whole number in 0 … n − 1; 0 when n is 0.
    int below(int n) { return n > 0 ? int(generator() % std::uint32_t(n)) : 0; }
};

// Paintbrush: the disc of radius (3b) div 4 (the whole square for b ≤ 5) moves toward the
// colour, least at the rim; pixels that come within a summed difference of 24 of it move a
// quarter further.
StepArea paintstep(Image& picture, int x, int y, int b, Image::Bgr colour);

// Blur: (4 + a div 4)² random pixels near (x, y), a = (3b) div 4, each replaced by a weighted
// mean of itself and eight pixels around it, in place. Nothing happens within b pixels of the
// border.
StepArea blurstep(Image& picture, int x, int y, int b, RetouchRandom& random);

// The sharpened copy the Sharpen tool paints from: the picture sharpened with radius 2, 90 %.
void sharpencopy(const Image& picture, Image& sharpened);
// Sharpen: the disc of radius b moves toward the sharpened copy, most at the centre.
StepArea sharpenstep(Image& picture, const Image& sharpened, int x, int y, int b);

// Clean background: what counts as background (the match colour and its brightness, both
// tolerances) and the colour painted over it.
struct CleanColours {
    Image::Bgr match, replace;
    int match_brightness = 0;  // (30 blue + 59 green + 11 red) div 100 of the match colour
    int tol_brightness = 60;
    int tol_colour = 45;
};
// `calculate_colours`.
CleanColours calculatecolours(Image::Bgr match, Image::Bgr replace, int tolBrightness, int tolColour);
// Pixels of the disc whose colour in `reference` (the picture when the stroke began) is close
// enough to the match colour get the replace colour, fully near the centre, fading to the rim.
StepArea cleanstep(Image& picture, const Image& reference, int x, int y, int b, const CleanColours& colours);

// Clone within image: the disc around (x, y) of `snapshot` (the picture when the stroke began)
// is blended into the picture at (x − dx, y − dy).
StepArea clonewithin(Image& picture, const Image& snapshot, int x, int y, int b, int dx, int dy);

// Clone to result image: the disc around (x, y) of the source picture is blended into the
// result at (x + dx, y + dy); with a stack, the depth map at the source position moves toward
// the source frame's depth colour. Writes outside the depth map are left out.
struct CloneToResult {
    int dx = 0, dy = 0;
    bool stacked = false;   // a focus stack was made: the depth map follows
    Image::Bgr depth_colour;
};
struct CloneAreas {
    StepArea result, depth;
};
CloneAreas clonetoresult(const Image& source, Image& result, Image& depthmap, int x, int y, int b,
                         const CloneToResult& clone);
// The depth code of the selected source frame: (number of marked entries down to it × 255)
// div marked entries.
int clonedepthcode(int shownMarkedNumber, int markedCount);

// --- Names of retouched pictures.

// True for names of files the program generated: beginning with "vn", the file prefix, "enh",
// "slice" or "clip".
bool veltranname(const std::string& name, const std::string& filePrefix);
// The next free numbered name: prefix + "enh-01" … "enh-09", then "enh-10", "enh-11", … with the
// extension, the first whose file does not exist.
template <class Exists>
std::string newnumberedname(const std::string& prefix, const std::string& extension, const Exists& exists)
{
    std::string base = prefix + "enh-0";
    int n = 1;
    while (exists(base + std::to_string(n) + extension)) {
        if (n >= 9) base = prefix + "enh-";
        ++n;
    }
    return base + std::to_string(n) + extension;
}

}  // namespace veltran
