// The frame transforms of the alignment, for whole camera frames: the same bytes as zoombmp
// and rotatebmp, computed in a way that keeps aligning a frame cheap next to stacking it.
#pragma once

#include "engine/image.h"

namespace veltran {

// zoombmp(image, fy, fx), byte for byte: each source row is blended horizontally once and
// shared by the output rows that read it. The new picture is built in `spare`, which then
// takes the old one's memory, so a series of frames allocates once. With `threads` above 1
// bands of rows are made on threads of their own (the same bytes).
void zoomframe(Image& image, double fy, double fx, Image& spare, int threads = 1);
void zoomframe(Image& image, double fy, double fx);

// rotatebmp(image, cx, cy, angle), byte for byte: the per-column and per-row products of the
// source position are taken from tables. `spare` as for zoomframe.
void rotateframe(Image& image, int cx, int cy, double angle, Image& spare, int threads = 1);
void rotateframe(Image& image, int cx, int cy, double angle);

// The precise alignment's resampling: every pixel takes the frame at m of its position,
// bilinear (weights in 1/128 pixel), positions outside taking the nearest edge. `spare` as
// for zoomframe.
struct Similarity;
void warpframe(Image& image, const Similarity& m, Image& spare, int threads = 1);

}  // namespace veltran
