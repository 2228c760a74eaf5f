// The first line of "veltran.ini".
#include "app/settings_text.h"

namespace veltran {

std::string firstSettingsLine(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return std::string(text);
}

}  // namespace veltran
