// Small commands around the depth information of the last stack: turning the depth upside
// down (near becomes far) and saving the depth as a grey bitmap.
#pragma once

#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/workspace.h"

namespace veltran {

inline constexpr const char* kGreyDepthName = "depthmap_grey.bmp";

// `flipdepth`: every depth code (red byte of the depth index) becomes 255 − code; every
// coloured pixel of the depth map (|B − G| + |R − G| above 40) takes the depth colour of its
// new code, the grey of pixels without depth stays. An empty depth map is left alone.
void flipdepth(Image& depthindex, Image& depthmap, const DepthColourTable& colours);

// `greydepth`: the picture whose three bytes are 255 − depth code (near parts light).
Image greydepth(const Image& depthindex);

// What "Save depth map as grey bitmap" did.
struct GreyDepthOutcome {
    std::string path;          // the bitmap written, empty when there was no depth to write
    bool listed = false;       // the name was put at the top of the list
};

// "Save depth map as grey bitmap": with a depth map, writes it as current_folder +
// "depthmap_grey.bmp" (replacing an earlier one); then reads that file into bmp_load and puts
// "[_] depthmap_grey.bmp" at the top of `list` unless it is listed already. Without a depth
// map and without such a file the user is told that no depth map exists yet, and nothing
// changes.
GreyDepthOutcome Setdepthmaptogreyscale1Click(Workspace& ws, std::vector<std::string>& list);

}  // namespace veltran
