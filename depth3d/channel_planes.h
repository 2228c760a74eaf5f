// Moving one channel of 24-bit rows into a plane of bytes and back, sixteen pixels at a time
// where the processor can, so that per-channel loops run over contiguous bytes.
#pragma once

#include <cstdint>

namespace veltran {

// plane[x] := row[3x + channel] for x < width.
void gatherchannel(const std::uint8_t* row, int width, int channel, std::uint8_t* plane);
// row[3x + channel] := plane[x] for x < width; the other channels stay.
void scatterchannel(std::uint8_t* row, int width, int channel, const std::uint8_t* plane);
// All three channels at once: blue, green, red planes.
void splitchannels(const std::uint8_t* row, int width, std::uint8_t* blue, std::uint8_t* green, std::uint8_t* red);
void joinchannels(std::uint8_t* row, int width, const std::uint8_t* blue, const std::uint8_t* green,
                  const std::uint8_t* red);

}  // namespace veltran
