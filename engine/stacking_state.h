// The stacking panel's settings and the depth colour table: state the focus-stacking run reads
// and that lives as long as the program, in the Workspace.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/image.h"

namespace veltran {

// The controls of the stacking panel. Number fields are kept as the texts the user typed,
// because the run compares some of them as texts and copies them into the result's name.
struct StackingSettings {
    std::string noise = "1";         // EdMinCont: noise suppression t
    std::string patches = "0";       // EdSmooth: patch radius r, −10..10
    bool smart_filter = true;        // RBFilter "Filter: Smart"
    std::string fixed_filter = "5";  // EdWA: text of the fixed filter, used in names
    int filter_setting = 5;          // the fixed filter 1..13 as kept by EdWA's change handler
    bool prefer_high = false;        // Cbhigh "Prefer high"
    bool prefer_low = false;         // Cblow "low frames"
    std::string preference = "30";   // Edpref: preference strength v, 0..100
    int weighted_percent = 0;        // EdWeightedaverage: share of the top-three stack, 0..100
    bool align = false;              // CBalign "Align "
    bool align_2x = false;           // RB2x (RB1x when false)
    bool auto_enhance = false;       // CBAutoenhance
    bool test4 = false;              // CBtest4 "Test 4 filter settings"
    // Colour of the target-colour panel (background mode "Colour"), in the toolkit's
    // convention: low byte red, middle byte green, high byte blue.
    std::uint32_t background_colour = 0;
};

// 257 colours: entry i (0..255) colours depth code i, from yellow over green to dark blue;
// entry 256 is the grey of pixels without reliable depth.
using DepthColourTable = std::array<Image::Bgr, 257>;

// `machfarbcode`: the depth colour table.
DepthColourTable machfarbcode();

}  // namespace veltran
