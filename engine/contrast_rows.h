// Row kernels of the contrast map, shared by its single steps (laplacecontrast, smoothcontrast,
// spreadcontrast) and by contrastmap, which runs them all row by row on small ring buffers.
// Every kernel reads and writes one byte per pixel (one channel of the map as a plane). Not
// part of the engine's interface.
#pragma once

#include <cstdint>

namespace veltran::detail {

using ContrastRow = const std::uint8_t* __restrict;

// The largest Laplace sum: six second differences of at most 510, weighted 1 + 3 + 1 + 1 + 3 + 1.
inline constexpr int kMaxLaplaceSum = 10 * 510;

// level[s] = round(s · 0.45 · factor) for every Laplace sum s, clamped to 0..255 (a negative
// factor gives 0 rather than a wrapped byte).
void laplacelevels(double factor, std::uint8_t (&level)[kMaxLaplaceSum + 1]);

// out[x] := level[Laplace sum at radius r] for x = from..to−1, from the grey rows r above (u),
// at (c) and r below (d). sums is scratch of at least `to` entries.
void laplacerow(ContrastRow u, ContrastRow c, ContrastRow d, const std::uint8_t* level, std::uint16_t* sums,
                std::uint8_t* __restrict out, int from, int to, int r);

// out[x] := the 3×3 smoothing at step d (weights 2 corners, 3 sides, 12 centre, sum 32) for
// x = from..to−1, from the rows d above, at and d below.
void smoothrow(ContrastRow up, ContrastRow mid, ContrastRow dn, std::uint8_t* __restrict out, int from, int to, int d);

// out[x] := the 7×7 spread over rows and columns g apart (weights 8, 6, 5, 4, 3 by ring, sum
// 92) for x = from..to−1; m[k] is the row (k − 3)·g away.
void spreadrow(const std::uint8_t* const m[7], std::uint8_t* __restrict out, int from, int to, int g);

// out[3·x + k] := plane k's byte x for x = 0..width−1: three planes into one map row.
void interleaverow(ContrastRow blue, ContrastRow green, ContrastRow red, std::uint8_t* __restrict out, int width);

// The step of the coarse spread: round(diagonal) / divisor pixels (at least 1), the divisor
// reduced by 80 per fixed-filter step above 10. Throws std::invalid_argument for a divisor
// that falls below 1.
int spreadstep(int width, int height, int divisor, int fixed_filter);

}  // namespace veltran::detail
