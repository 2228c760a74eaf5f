// The enhancement chain: despeckle, sharpen, gamma, brightness, shadow lift, light and dark
// contrast, saturation, channel offsets and gains, rotation with exact quarter and half turns,
// flip, negative and resize, in that fixed order; the resize dialog's size rule; and the
// histogram of the outcome. The dialog's Test and the headless program run the same chain.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/image.h"

namespace veltran {

// The resize dialog: the target size as a percentage or as a width or height in pixels.
struct ResizeTarget {
    enum class Mode : std::uint8_t { Percent, Width, Height } mode = Mode::Percent;
    std::string size = "50";  // Edsize
};
struct ResizeOutcome {
    int width = 0, height = 0;
    double zoom = 100;  // the mean of both scale factors, in percent
};
// The new size for a picture of width × height (the text must be a whole number).
ResizeOutcome resizesize(int width, int height, const ResizeTarget& target);

// The dialog's boxes; a step runs only when ticked. Number boxes keep the text typed: a ticked
// step whose box holds no number ends the chain with the conversion error.
struct EnhanceSettings {
    bool median = false;         std::string median_cut = "15";   // CBmedian, EdMedian
    bool sharp = false;          std::string sharp_percent = "25"; // CBsharp, Edsharp
    std::string radius = "1";                                       // Edrad
    bool gamma = true;           std::string gamma_value = "1,1";  // CBGamma, Edgamma
    bool bright = false;         std::string bright_value = "10";  // CBbright, Edbright
    bool shadow = true;          std::string shadow_value = "-5";  // CBShadow, EdShadows
    bool light_contrast = true;  std::string light_value = "15";   // CBBrtCont, Edcont
    bool dark_contrast = true;   std::string dark_value = "20";    // CBdrkCont, EdDRKCont
    bool saturation = false;     std::string saturation_value = "110";  // CBSat, Edsat
    std::array<bool, 3> offset{};                                   // red, green, blue: CBRoff, CBGOff, CbBoff
    std::array<std::string, 3> offset_value{"0", "0", "0"};         // EdRoff, EdGoff, EdBOff
    std::array<bool, 3> gain{};                                     // CBRsat, CBGsat, CBBsat
    std::array<std::string, 3> gain_value{"103", "103", "103"};     // EdRsat, EdGsat, EdBsat
    bool rotate = false;         std::string angle = "90";          // CBrotate, Edangle
    bool flip = false;           bool flip_rows = true;             // CBMirror; RBhori ("-- vertical") or RBverti
    bool negative = false;                                          // CBnegativ
    bool resize = false;         ResizeTarget resize_target;            // CBResize, TForm6
};

struct EnhanceOutcome {
    Image picture;            // the enhanced picture
    double result_zoom = 100; // the resize step's scale, or the image zoom without it
    std::string gamma_text;   // Edgamma after its decimal separator was put right
};

// The chain over `source`. imageZoom is the image window's zoom (the result zoom without
// resizing); decimalComma the program's notation for the gamma box.
EnhanceOutcome enhancechain(const Image& source, const EnhanceSettings& settings, bool decimalComma, double imageZoom);

// --- The steps, for tests and other callers; all in place on 24-bit pictures.
// Returns the corrected text of the gamma box; the picture changes only for 0.1 < g < 10.
std::string setgamma(Image& image, const std::string& text, bool decimalComma);
// Mode 1: every byte + b, clamped; mode 2 (shadows): bytes up to 158 shifted by b at black,
// fading to nothing at 158. b = 0 changes nothing.
void setbrightness(const Image& source, Image& target, int mode, int b);
void offsetcolor(Image& image, int channel, int amount);
// Channel byte × percent div 100, at most 255; percent is taken as an unsigned 16-bit number.
void satsetcolor(Image& image, int channel, int percent);
void quarterturn(Image& image, bool clockwise);
void halfturn(Image& image);
void flipbmp(Image& image, bool rows);
void negative(Image& image);

// The histogram: blue, green, red and luminance series of 86 bins (index 1 … 86 used), scaled
// to 128 at the largest colour count and smoothed, from a 49 × 49 grid of samples.
struct Histogram {
    std::array<std::array<int, 88>, 4> bins{};  // [series][bin]; series 0 blue, 1 green, 2 red, 3 luminance
};
Histogram histogram(const Image& image);
// The 170 × 128 light-grey picture with the four series drawn as polylines.
Image drawhistogram(const Histogram& h);

}  // namespace veltran
