// Names of the files a stacking run writes (result, depth map, exported steps) and the small
// text rules the run applies to the panel's fields and the image list's lines.
#include <cstdio>
#include <string>

#include "engine/align.h"
#include "engine/errors.h"
#include "engine/pixgraph.h"
#include "engine/stacking.h"

namespace veltran {

bool textabove(const std::string& text, const std::string& than)
{
    // Plain byte order, as the panel's fields have always been compared: for decimal numbers
    // without leading zeros it orders like the numbers ("-1" < "0" < "1" < "10" < "2").
    return text.compare(than) > 0;
}

int fieldvalue(const std::string& text)
{
    // The program's integer fields: blanks around the number, an optional sign, decimal digits
    // or "$" and hexadecimal digits.
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::size_t i = b;
    bool negative = false;
    if (i < e && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < e && text[i] == '$') base = 16, ++i;
    const std::size_t digits = i;
    long long value = 0;
    for (; i < e && value <= 2147483648LL; ++i) {
        const char c = text[i];
        const int d = c >= '0' && c <= '9' ? c - '0'
                      : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
        if (d < 0) break;
        value = value * base + d;
    }
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    if (i != e || i == digits || value > limit) throw UserError("'" + text + "' is not a valid integer value");
    return int(negative ? -value : value);
}

std::string entryname(const std::string& entry) { return entry.size() > 4 ? entry.substr(4) : std::string(); }

bool entrymarked(const std::string& entry) { return entry.size() > 1 && entry[1] == 'X'; }

std::string stacksuffix(const StackingSettings& s, BackgroundMode mode, const std::string& extension,
                        AlignMethod method)
{
    // Each suffix goes in front of the ones before it, so the name reads them in reverse.
    std::string suffix = extension;
    auto put = [&suffix](const std::string& part) { suffix = part + suffix; };
    if (s.align && method == AlignMethod::Precise)
        put(s.align_2x ? "_alp2" : "_alp1");
    else if (s.align)
        put(s.align_2x ? "_al2" : "_al1");
    if (s.auto_enhance) put("_en");
    if (s.weighted_percent > 0) put("_wav" + std::to_string(s.weighted_percent));
    switch (mode) {
    case BackgroundMode::Colour: put("_bgcolour"); break;
    case BackgroundMode::LastImage: put("_bglast"); break;
    case BackgroundMode::Mean: put("_bgmean"); break;
    case BackgroundMode::Brightest: put("_bgbright"); break;
    case BackgroundMode::Darkest: put("_bgdark"); break;
    case BackgroundMode::DarkBrightMix: break;
    }
    if (!s.smart_filter) put("_fil" + s.fixed_filter);
    if (s.prefer_low)
        put("_Lo-" + s.preference);
    else if (s.prefer_high)
        put("_Hi" + s.preference);
    if (s.patches != "0") put("_pa" + s.patches);
    if (textabove(s.noise, "0")) put("_sup" + s.noise);
    return suffix;
}

std::string stackresultname(Workspace& ws)
{
    // With "Save as: Original" and no format taken from the list yet, stacking results are
    // bitmaps, and so is everything saved after them.
    if (ws.output_format == "asis") ws.output_format = ".bmp";
    std::string name;
    if (ws.batch_running)
        name = std::string(ws.batch_folder_number < 10 ? "0" : "") + std::to_string(ws.batch_folder_number);
    name += ws.file_prefix + ws.original_name_part + "stkd" +
            stacksuffix(ws.stacking, ws.background_mode, ws.output_format, ws.align_method);
    if (ws.time_stamp_names) name = timecode(ws.host) + name;
    return name;
}

std::string stepfilename(int merged)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", merged);
    return std::string("step_") + digits + ".bmp";
}

std::string depthmapname(const std::string& resultName)
{
    std::string name = resultName;
    const auto at = name.find("stkd");
    // A result name always holds "stkd"; the fallback only keeps the map from overwriting it.
    if (at == std::string::npos) return "map" + name;
    return name.replace(at, 4, "map");
}

std::string StackOutcome::message() const
{
    std::string text;
    if (left_out.size() == 1) {
        text = left_out.front().name + " could not be read (" + left_out.front().reason + ") and was left out of the stack.";
    } else if (!left_out.empty()) {
        std::string names;
        for (const auto& f : left_out) names += (names.empty() ? "" : "; ") + f.name + " (" + f.reason + ")";
        text = "These files could not be read and were left out of the stack: " + names + ".";
    }
    const std::string more = unalignedmessage(unaligned, "stacked");
    return text.empty() ? more : more.empty() ? text : text + " " + more;
}

}  // namespace veltran
