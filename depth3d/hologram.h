// Hologram stacking for the 3D views: instead of projecting the stacked result, every marked
// source frame contributes the structures that are sharper in it than in its neighbours (or,
// in colour mode, that come close to a target colour), each pixel projected as a short column
// of points over its frame's depth level. Optionally each frame's selection is written as a
// black-and-white layer bitmap.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "depth3d/projection.h"
#include "engine/errors.h"
#include "engine/image.h"
#include "engine/lookup_tables.h"

namespace veltran {

// The dialog's hologram parameters, converted.
struct HologramSettings {
    bool colour_mode = false;            // RBcolor "Based on target colour" (RBSharp otherwise)
    int filter_radius = 2;               // Edff2; used as at least 1
    int min_contrast = 10;               // EdMincont
    int tolerance = 20;                  // Edtolerance
    Image::Bgr target{0, 255, 0};        // PnTarget
    bool export_layers = false;          // CBExportLayers
    bool mean = true;                    // CbAverage: the background as a plane in the middle

    // The filter radius as the run uses it.
    int radius() const { return std::max(1, filter_radius); }
};

// `holocontrast` of the smoothed grey plane at (x, y), samples r apart.
int holocontrast(const Image& smoothed, int x, int y, int r, const SqrtTable& roots);

// The contrast value from the sum of the twelve squares (a whole number below 2^22, held
// exactly in single precision): round(√(sum + 0.1)) up to 127, else 8 × round(√that) + 38,
// at most 255. Since sum is whole, round(√(sum + 0.1)) = round(√sum), and √sum lies at least
// 1/(8k + 4) from the half-way point k + ½ (it would need sum = k² + k + ¼); below 1024
// single precision, its rounding and the added half err by at most 1/16000, where the
// closest case is 1/8200 away. Beyond, the first root may be one off, but from 757 on the
// second root is at least 28 and the value 255 either way.
inline std::int32_t holocontrastofsum(float sum)
{
    const float k = float(int(__builtin_sqrtf(sum) + 0.5f));
    const float high = std::min(255.0f, 8.0f * float(int(__builtin_sqrtf(k) + 0.5f)) + 38.0f);
    return std::int32_t(sum <= 16128.0f ? k : high);
}

// Working planes of the mask computation, kept from frame to frame of a run.
struct HoloMaskPlanes {
    Image contrast, spare, raw;
    std::vector<std::uint8_t> greyrows, smoothrows, sorted, despeckledrows;
    std::vector<std::uint16_t> columnsums, vertical;
    std::vector<std::int32_t> columns;
    std::vector<std::uint16_t> narrow;
};

// Row y of a frame's grey plane as the sharpness mask reads it (the first and last rows 0),
// into `grey` (shaped like the frame, grey), so it can be made while the frame is decoded.
void hologreyrow(const Image& frame, int y, Image& grey);

// `holomask`: the sharpness (or colour) mask of one frame, one value per pixel (grey plane).
void holomask(const Image& frame, const HologramSettings& settings, Image& mask, HoloMaskPlanes& planes);
void holomask(const Image& frame, const HologramSettings& settings, const SqrtTable& roots, Image& mask);
// What `holoselect` reads of a frame's mask: the 3 × 3 sums around every inner pixel (row by
// row, the frame's width apart), the centre counted twice. The first and last rows and
// columns are left as they happen to be.
using SumPlane = std::vector<std::uint16_t, detail::PlaneAllocator<std::uint16_t>>;
// `grey`: the frame's grey plane made by hologreyrow, or null to make it here.
void holosums(const Image& frame, const HologramSettings& settings, HoloMaskPlanes& planes, SumPlane& sums,
              const Image* grey = nullptr);

// What the hologram run reads and tells.
struct HologramSource {
    std::vector<std::string> names;  // marked files in list order (level 0 first)
    // Reads a file; throws UserError when it cannot. The picture may take over the memory of
    // `spare`, the frame read three files before; `rowDone` hears of each row as it comes.
    std::function<Image(const std::string& name, Image&& spare, const RowDone& rowDone)> read;
    // One level is done (progress; false when the user asked to stop is ignored: the run has
    // no stop test inside).
    std::function<void()> step;
    // Writes a layer bitmap under the bare name.
    std::function<void(const Image& layer, const std::string& name)> write_layer;
};

struct HologramOutcome {
    std::vector<std::string> layers;    // layer files written
    std::vector<SkippedFile> left_out;  // frames that could not be read, and why
};

// "layer_" + three digits + ".bmp".
std::string layername(int level);

// `hologram`: draws into the views (already holding their canvas) with the geometry of the
// projection; `background` is the stacking background (or a black picture of the frames' size).
HologramOutcome hologram(const ViewGeometry& g, const Image& background, const HologramSettings& settings,
                         const SqrtTable& roots, int depthLevels, const HologramSource& source, Image& right,
                         Image& left);

}  // namespace veltran
