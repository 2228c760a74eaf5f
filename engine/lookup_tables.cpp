// Building the square and square-root lookup tables.
#include "engine/lookup_tables.h"

#include <cmath>
#include <cstdlib>

namespace veltran {

SquareTable buildSquareTable()
{
    SquareTable t;
    // The 16-bit store wraps 65536 to 0 at the two ends, which callers rely on.
    for (int i = -256; i <= 256; ++i) t[i] = std::uint16_t(i * i);
    return t;
}

SqrtTable buildSqrtTable()
{
    SqrtTable t;
    // nearbyint rounds halves to even under the default rounding mode.
    for (int i = -1024; i <= 1024; ++i)
        t.values[std::size_t(i + 1024)] = std::int16_t(std::nearbyint(std::sqrt(double(std::abs(i)))));
    return t;
}

}  // namespace veltran
