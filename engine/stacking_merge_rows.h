// The row kernels of the scoring pass, shared by the plain version and the vector version for
// processors that have SSSE3. Both give the same bytes. Not part of the engine's interface.
#pragma once

#include <cstdint>

namespace veltran::detail {

// The rows of the running stacks that one row of a frame is merged into, and the frame's row
// with its three contrasts at frame resolution (C fine, D medium, E coarse).
struct MergeRow {
    std::uint8_t* stack[3];   // fine, medium, coarse
    std::uint8_t* score[3];
    std::uint8_t* weighted;
    std::uint8_t* weighted_depth;
    std::uint8_t* top3;
    const std::uint8_t* pixels;
    const std::uint8_t* contrast[3];  // C, D, E
    std::uint8_t code;
    int noise;
};

// Multipliers of the three scales: a frame twice as sharp as the stored score takes about
// 5/6, 3/4 and 2/3 of the colour.
inline constexpr int kScaleMultiplier[3] = {85, 128, 170};

// Pixels x0..x1−1 of the row, one pixel at a time.
void mergepixels(const MergeRow& row, int x0, int x1);

// True when the vector kernel can run on this processor.
bool mergevectorsupported();
// Pixels x0.. in groups of 16; returns the first pixel not done (the rest is for mergepixels).
int mergevector(const MergeRow& row, int x0, int x1);

}  // namespace veltran::detail
