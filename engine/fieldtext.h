// Decimal number fields as the program's dialogs read and write them: floating-point text in
// the program's decimal notation (point or comma), the general float-to-text form used in
// file names and edits, and the three-digit form of angles.
#pragma once

#include <string>

namespace veltran {

// The value of a decimal field: blanks around it, an optional sign, digits with at most one
// decimal separator (point or comma, whichever the user typed) and an optional exponent.
// Anything else throws UserError "'text' is not a valid floating point value".
long double floatvalue(const std::string& text, bool decimalComma);

// The general float-to-text form: at most 15 significant digits, no trailing zeros, an
// exponent ("1E20", "1E-5") only for very large or small values, and the decimal separator
// of the program's notation.
std::string floattext(long double value, bool decimalComma);

// `numbertext`: the text with its separators turned into the program's notation ('.' ↔ ','),
// or "0" when that is not a number.
std::string numbertext(const std::string& text, bool decimalComma);

// `threedigits`: the number in general form with leading zeros up to three places before the
// point for values up to 99 ("005", "040", "005.5", "365").
std::string threedigits(long double value, bool decimalComma);

}  // namespace veltran
