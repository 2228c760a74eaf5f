// The program's built-in sample: a focus series of a procedural scene (a textured ground, a
// dome and three steps) whose frames are blurred by their distance from a moving focus plane,
// with the scene's true depth known. Rendering is deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image.h"

namespace veltran {

struct SampleSeriesSettings {
    int width = 1600;
    int height = 1200;
    int frames = 10;
    std::uint32_t seed = 20220715;  // texture variation; the same seed gives the same bytes
};

// The sharp scene with its depth, rendered once; frames are made from it one at a time so a
// long series of large frames needs the memory of one.
struct SampleScene {
    SampleSeriesSettings settings;
    Image sharp;                 // everything in focus
    std::vector<float> depth;    // per pixel, row by row: 0 nearest … 1 farthest
    std::vector<std::uint32_t> area;  // running sums of the sharp picture for the blur (wrapping)
};

SampleScene rendersamplescene(const SampleSeriesSettings& settings);

// Frame `index` (0 = focused nearest, the top of the list) of the series.
Image sampleframe(const SampleScene& scene, int index);

// The true depth as a grey picture: 0 nearest … 255 farthest.
Image sampledepth(const SampleScene& scene);

// The depth code focus stacking should give a pixel of depth z: the code of the frame whose
// focus plane lies nearest to it.
std::uint8_t sampledepthcode(const SampleScene& scene, float z);

// Frame file names: "sample_01.jpg" … (two digits at least).
std::string sampleframename(int index);

}  // namespace veltran
