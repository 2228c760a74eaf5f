// The projection of a whole row of pixels at once, for `rotate`: the same places as
// ViewGeometry::project gives pixel by pixel, found much faster.
#pragma once

#include <cstdint>
#include <vector>

#include "depth3d/projection.h"

namespace veltran {

// π as the 80-bit constant the projection's angles are converted with.
inline constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Places beyond ±2^30 are held as ±2^30: they fail every bounds test, as the places do.
struct ProjectedRow {
    std::vector<std::int32_t> x_right, x_left, h;  // per pixel of the row
};

// Single points at any depth, found like the rows: in double precision with the same doubt
// margin, literally in 80-bit arithmetic where double precision cannot decide.
class PointProjector {
public:
    explicit PointProjector(const ViewGeometry& geometry);
    bool perspective() const { return perspective_; }
    // Right column, left column and height of the listed pixels xs[0..n) of row y, all at
    // depth z (a whole number), several at a time; doubt[p] tells afterwards whether pixel
    // p's places were in doubt in double precision (and were found in 80-bit arithmetic).
    void placeeach(int y, const std::int32_t* xs, int n, long double z, std::int32_t* xr, std::int32_t* xl,
                   std::int32_t* h, std::int64_t* doubt) const;
    // Where the places of n pixels go, and whether each was in doubt.
    struct Places {
        std::int32_t *xr, *xl, *h;
        std::int64_t* doubt;
    };
    // placeeach at two depths.
    void placetwo(int y, const std::int32_t* xs, int n, long double za, long double zb, Places a, Places b);
    // The places of the listed pixels xs[0..n) of row y at each of `count` depths z[i]: the
    // pixel p at depth i goes to index i·n + p of each output.
    void placecolumns(int y, const std::int32_t* xs, int n, const long double* z, int count, std::int32_t* xr,
                      std::int32_t* xl, std::int32_t* h);

private:
    // placeeach at each of `count` depths, into out[i].
    void placeat(int y, const std::int32_t* xs, int n, const long double* z, int count, const Places* out);

    const ViewGeometry& g_;
    bool perspective_;
    std::vector<double> bases_;
    std::vector<std::int64_t> wide_;
    std::vector<Places> columns_;
};

class RowProjector {
public:
    explicit RowProjector(const ViewGeometry& geometry);
    // Places of every pixel of row y; `codes` are the row's depth codes.
    void projectrow(const std::uint8_t* codes, int y, ProjectedRow& out);
    // Places of every pixel of row y, all at depth z (a whole number).
    void projectrow(long double z, int y, ProjectedRow& out);

private:
    void fixdoubts(int y, const std::uint8_t* codes, const long double* z, ProjectedRow& out);
    void compute(int y, ProjectedRow& out);
    const ViewGeometry& g_;
    double depth_[256];  // z of each depth code
    std::vector<double> z_;
    std::vector<std::int64_t> doubt_;
};

}  // namespace veltran
