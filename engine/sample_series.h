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
    // A camera that moves while the series is taken: from each frame to the next the picture
    // moves by (drift_x, drift_y) pixels plus a random shake of up to ±shake pixels in each
    // direction, grows by drift_scale (0.003: 0.3 %) and turns by drift_degrees; frame 0 sits
    // straight. noise adds sensor noise of that standard deviation in grey levels. All zero
    // (the default) gives the still series.
    double drift_x = 0, drift_y = 0, shake = 0, drift_scale = 0, drift_degrees = 0, noise = 0;
};

// How the camera stood for a frame: its pixel p shows the scene point
// R(degrees)·(p − c) / zoom + c + (x, y), c the middle of the picture.
struct SamplePose {
    double x = 0, y = 0, zoom = 1, degrees = 0;
    // The scene point a pixel shows, and the pixel that shows a scene point.
    void scenepoint(int width, int height, double px, double py, double& sx, double& sy) const;
    void framepoint(int width, int height, double sx, double sy, double& px, double& py) const;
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

// The camera's pose for frame `index`.
SamplePose samplepose(const SampleScene& scene, int index);

// Frame `index`'s focus seen from `pose`, with or without the sensor noise: what a perfect
// alignment would make of the frame in another frame's geometry.
Image sampleframe(const SampleScene& scene, int index, const SamplePose& pose, bool noise);

// Everything in focus, seen from `pose`: the truth a stack of the series is measured against.
Image sampletruth(const SampleScene& scene, const SamplePose& pose);

// The true depth as a grey picture: 0 nearest … 255 farthest.
Image sampledepth(const SampleScene& scene);

// The depth code focus stacking should give a pixel of depth z: the code of the frame whose
// focus plane lies nearest to it.
std::uint8_t sampledepthcode(const SampleScene& scene, float z);

// Frame file names: "sample_01.jpg" … (two digits at least).
std::string sampleframename(int index);

}  // namespace veltran
