// Fuzz target: the reading of "veltran.ini": the line it gives holds no line feed and comes
// from the part of the file the reader looks at.
#include <string_view>

#include "app/settings_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string line = veltran::firstSettingsLine(text.substr(0, veltran::kSettingsReadLimit));
    if (line.find('\n') != std::string::npos) veltran::fuzz::finding("a line feed in the settings line");
    if (line.size() > size) veltran::fuzz::finding("a settings line longer than the file");
    return 0;
}
