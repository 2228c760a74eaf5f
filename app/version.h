// The program's name and version as it shows them.
#pragma once

namespace veltran {

inline constexpr const char* kApplicationTitle = "V E L T R A N";
inline constexpr const char* kVersionDate = "2022-07-15";
inline constexpr const char* kBuildDate = "20220715";
inline constexpr const char* kMainCaption = "VELTRAN  (32 bit)      Version: 2022-07-15";

}  // namespace veltran
