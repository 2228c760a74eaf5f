// Row kernels of the stacking passes that run for every pixel of every frame or result: a plain
// version, and a vector version for processors with SSSE3 that gives the same bytes. Not part
// of the engine's interface.
#pragma once

#include <cstdint>

#include "engine/workspace.h"

namespace veltran::detail {

// The rows of the running stacks that one row of a frame is merged into, and the frame's row
// with its three contrasts at frame resolution (C fine, D medium, E coarse).
struct MergeRow {
    std::uint8_t* stack[3];   // fine, medium, coarse
    std::uint8_t* score[3];   // one byte per pixel, as the depth codes
    std::uint8_t* depth[3];
    std::uint8_t* weighted;        // these three are null when the top-three stacks are not kept
    std::uint8_t* weighted_depth;  // one byte per pixel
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
// Pixels x0.. in groups of 16 (of 32 first where the processor has AVX2); returns the first
// pixel not done (the rest is for mergepixels).
int mergevector(const MergeRow& row, int x0, int x1);
// The groups of 16 alone (processors with SSSE3 only, else none).
int mergenarrow(const MergeRow& row, int x0, int x1);
// The groups of 32 alone (processors with AVX2 only, else none).
bool mergewidesupported();
int mergewide(const MergeRow& row, int x0, int x1);

// One row of blendscales: the three stacks and their scores in, the result and the depth index
// out. With the Smart filter the weights follow each pixel's scores, otherwise they are fixed.
struct BlendRow {
    const std::uint8_t* stack[3];
    const std::uint8_t* score[3];  // one byte per pixel, as the depth codes
    const std::uint8_t* depth[3];
    std::uint8_t* result;
    std::uint8_t* depthindex;
    bool smart;
    int cf, cm, cc;  // the fixed weights
};

void blendpixels(const BlendRow& row, int x0, int x1);
bool blendvectorsupported();
// Pixels x0.. in groups of 16 (processors with SSSE3 only, else none); returns the first
// pixel not done.
int blendvector(const BlendRow& row, int x0, int x1);

// Points a row's three stacks, scores and depth codes (fine, medium, coarse) at row y of the
// running stacks.
template <class Row>
void pointStackRows(Row& row, Workspace& ws, int y)
{
    row.stack[0] = ws.bmp_stack_fine.row(y);
    row.stack[1] = ws.bmp_stack_mid.row(y);
    row.stack[2] = ws.bmp_stack_coarse.row(y);
    row.score[0] = ws.bmp_score_fine.row(y);
    row.score[1] = ws.bmp_score_mid.row(y);
    row.score[2] = ws.bmp_score_coarse.row(y);
    row.depth[0] = ws.bmp_depth_fine.row(y);
    row.depth[1] = ws.bmp_depth_mid.row(y);
    row.depth[2] = ws.bmp_depth_coarse.row(y);
}

}  // namespace veltran::detail
