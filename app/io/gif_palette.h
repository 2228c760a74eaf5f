// Reduction of a picture to at most 256 colours, as a GIF file needs: the exact colours when the
// picture has few enough, otherwise median cut on a colour histogram refined by k-means.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/image.h"

namespace veltran {

struct PaletteSettings {
    int colours = 256;           // 2..256
    int refinement_rounds = 3;   // k-means rounds after the median cut
};

struct PalettePicture {
    int width = 0;
    int height = 0;
    std::vector<Image::Bgr> palette;     // at most settings.colours entries
    std::vector<std::uint8_t> indices;   // width × height, row 0 first
};

PalettePicture reduceToPalette(const Image& image, const PaletteSettings& settings = {});

}  // namespace veltran
