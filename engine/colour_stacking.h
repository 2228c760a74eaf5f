// Colour-based stacking: for every pixel the marked frame whose cross-weighted neighbourhood
// comes closest to a target colour gives the result's colour, and its depth code goes into
// the depth index and the coloured depth map, as focus stacking leaves them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

namespace veltran {

// The target's channels ranked by value, as byte offsets in a blue-green-red pixel (0 blue,
// 1 green, 2 red): q the largest, r the second, s the third.
struct ChannelRanking {
    int q = 0, r = 0, s = 0;
    friend bool operator==(const ChannelRanking&, const ChannelRanking&) = default;
};
ChannelRanking rankchannels(Image::Bgr target);

// The colour of the toolkit's convention (low byte red) as a pixel.
Image::Bgr targetpixel(std::uint32_t colour);

// Depth code of the i-th (from 0) of n marked entries: round(i · 255 / n), halves to even.
std::uint8_t colourcode(int i, int n);

// The first frame of a run, already in `result`: every inner pixel (the one-pixel border is
// never taken) gets its distances dq, dr to the target and `code` in the depth index; the
// border gets (255, 255, 0) there.
void startcolourstack(Image& result, Image::Bgr target, const ChannelRanking& rank, std::uint8_t code,
                      Image& depthindex);

// Merges a further frame: every inner pixel whose distances dq + dr to the target lie below the
// depth index's blue + green takes the frame's colour and (dq, dr, code) in the depth index.
void mergecolourframe(const Image& frame, Image::Bgr target, const ChannelRanking& rank, std::uint8_t code,
                      Image& result, Image& depthindex);

// The depth map of a colour stack: the depth colour of each pixel's code, (255, 255, 0) where
// no frame was taken.
Image colourdepthmap(const Image& depthindex, const DepthColourTable& colours);

// "Strip non-target part": every pixel keeps its channel q, v; channel r becomes v − m_r and s
// becomes v − m_s where that is positive (m the target's margins), else 0.
void stripnontarget(Image& result, Image::Bgr target, const ChannelRanking& rank);

// The result's bare name: prefix "col_r" R "_g" G "_b" B, the original name part and the
// output format (turned from "asis" into ".bmp" first).
std::string colourresultname(Workspace& ws);

inline constexpr const char* kColourCaption = "Colour stacking";

// `BnColorStartClick`: with at least one marked entry, stacks the marked frames by the target
// colour ws.target_colour, saves the result (and the depth map when ws.auto_save_depthmap is
// set) and puts them at the top of `list`. Uses hooks.load, probe, save, list_insert,
// show_result_window, show_result, result_caption and depth_final.
StackOutcome BnColorStartClick(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks);

}  // namespace veltran
