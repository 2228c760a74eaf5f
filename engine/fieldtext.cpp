// Reading and writing decimal number fields without the C library's locale: the program's
// own decimal notation decides the separator, never the environment.
#include "engine/fieldtext.h"

#include <charconv>
#include <cmath>

#include "engine/errors.h"

namespace veltran {

namespace {

std::string trimmed(const std::string& text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    return text.substr(b, e - b);
}

// Sign, digits with at most one '.', and an optional exponent with its own sign and digits.
bool wellFormed(const std::string& t)
{
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') {
            digits = true;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const std::size_t first = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == first) return false;
    }
    return i == t.size();
}

}  // namespace

long double floatvalue(const std::string& text, bool /*decimalComma*/)
{
    // Either separator is accepted, as the number fields rewrite them to the program's
    // notation anyway when they lose the focus.
    std::string t = trimmed(text);
    for (char& c : t)
        if (c == ',') c = '.';
    if (!wellFormed(t)) throw UserError("'" + text + "' is not a valid floating point value");
    const char* b = t.data();
    if (*b == '+') ++b;
    long double value = 0;
    const auto [end, ec] = std::from_chars(b, t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) throw UserError("'" + text + "' is not a valid floating point value");
    return value;
}

std::string floattext(long double value, bool decimalComma)
{
    if (value == 0) return "0";  // also for −0
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, ec == std::errc() ? end : buf);
    // "1e+20" → "1E20", "1e-05" → "1E-5".
    const auto e = s.find('e');
    if (e != std::string::npos) {
        std::string mantissa = s.substr(0, e);
        std::string exponent = s.substr(e + 1);
        bool negative = false;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            negative = exponent[0] == '-';
            exponent.erase(0, 1);
        }
        while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
        s = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    if (decimalComma)
        for (char& c : s)
            if (c == '.') c = ',';
    return s;
}

std::string numbertext(const std::string& text, bool decimalComma)
{
    std::string t = text;
    for (char& c : t) {
        if (decimalComma && c == '.') c = ',';
        else if (!decimalComma && c == ',') c = '.';
    }
    try {
        floatvalue(t, decimalComma);
    } catch (const UserError&) {
        return "0";
    }
    return t;
}

std::string threedigits(long double value, bool decimalComma)
{
    const std::string text = floattext(value, decimalComma);
    if (value <= 9) return "00" + text;
    if (value <= 99) return "0" + text;
    return text;
}

}  // namespace veltran
