// The mean of a series: the averaging pass over the marked frames, "Average marked images"
// (one clean picture from a burst of noisy exposures) and "Auto-adjust brightness", which
// brings every frame to the brightness of the mean.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/series_frames.h"
#include "engine/stacking.h"
#include "engine/workspace.h"

namespace veltran {

inline constexpr const char* kAveragingCaption = "Averaging";
inline constexpr const char* kBrightnessCaption = "Correcting brightness";

// `average`: the marked frames, top to bottom, into bmp_mean, bmp_darkest and bmp_brightest
// (each frame shown through hooks.show_result as the mean so far). A frame that cannot be read
// is left out and named in the outcome; one of another size is refused before any is read
// (where hooks.probe tells sizes). Stop ends the pass after the frame being merged: the mean
// is then that of the frames read so far. Throws when no frame can be read.
// `merged`, when given, gets every frame once it is merged (ws.bmp_load, which it may take
// over), in list order with its index among the marked entries.
SeriesOutcome average(Workspace& ws, const std::vector<std::string>& list, const StackHooks& hooks,
                      const std::function<void(std::size_t index, Image& frame)>& merged = {});

// The bare name of the mean picture: file_prefix + "mean" + original_name_part + the output
// format (".bmp" while it is "asis", which it then stays).
std::string meanname(Workspace& ws);

// "Average marked images": with at least one marked entry, `average`, then the mean saved as
// `meanname` and put unmarked at the top of the list unless listed. last_operation becomes 8.
// A mean that would replace a marked file is refused before anything is read.
SeriesOutcome Averagemarked1Click(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks);

// "Auto-adjust brightness": with at least two marked entries, the brightness measure of the
// series' mean is the target; every marked frame is shifted by the difference of its own
// measure to it, written as "by" + its name without extension + the output format (a bitmap
// while that is "asis") and put in place of its entry, marked. The checks before writing are
// those of every run that writes a file per frame; Stop while averaging writes nothing, Stop
// later ends the run between frames. Frames read for the mean are kept in memory up to
// `keepBytes` and not read a second time.
inline constexpr std::size_t kBrightnessKeepBytes = std::size_t(1) << 30;
SeriesOutcome Autoadjustbrightness1Click(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks,
                                         std::size_t keepBytes = kBrightnessKeepBytes);

}  // namespace veltran
