// The text of "veltran.ini" read without the window toolkit, so that any bytes a damaged or
// foreign file holds can be tried on it directly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltran {

// How much of the file is looked at: a folder name is far shorter, and a large file that
// happens to carry the name is not read whole.
inline constexpr std::size_t kSettingsReadLimit = 65536;

// The first line: the text up to the first line feed, without a UTF-8 byte-order mark in front
// or a carriage return before the line feed.
std::string firstSettingsLine(std::string_view text);

}  // namespace veltran
