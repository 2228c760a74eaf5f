// The projection of a whole row of pixels at once, for `rotate`: the same places as
// ViewGeometry::project gives pixel by pixel, found much faster.
#pragma once

#include <cstdint>
#include <vector>

#include "depth3d/projection.h"

namespace veltran {

// π as the 80-bit constant the projection's angles are converted with.
inline constexpr long double kPi = 3.141592653589793238462643383279502884L;

struct ProjectedRow {
    std::vector<long long> x_right, x_left, h;  // per pixel of the row
};

class RowProjector {
public:
    explicit RowProjector(const ViewGeometry& geometry);
    // Places of every pixel of row y; indexRow is the row of the depth index (blue, green,
    // red bytes; the red byte is the depth code).
    void projectrow(const std::uint8_t* indexRow, int y, ProjectedRow& out);

private:
    const ViewGeometry& g_;
    double depth_[256];  // z of each depth code
    std::vector<double> z_, vr_, vl_, vh_, d_;
    std::vector<std::uint8_t> doubt_;
};

}  // namespace veltran
