// Two lookup tables built once at start: squares of 8-bit differences and rounded square roots.
#pragma once

#include <array>
#include <cstdint>

namespace veltran {

// i·i for i in −256..256 as unsigned 16-bit numbers; ±256 hold 0 because 65536 does not fit.
struct SquareTable {
    std::array<std::uint16_t, 513> values{};
    std::uint16_t operator[](int i) const { return values[std::size_t(i + 256)]; }
    std::uint16_t& operator[](int i) { return values[std::size_t(i + 256)]; }
};

// round(√|i|) for i in −1024..1024 as signed 16-bit numbers.
struct SqrtTable {
    std::array<std::int16_t, 2049> values{};
    std::int16_t operator[](int i) const { return values[std::size_t(i + 1024)]; }
};

SquareTable buildSquareTable();
SqrtTable buildSqrtTable();

}  // namespace veltran
