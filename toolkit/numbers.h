// Number fields: text to number the way the toolkit's conversion does, with its error message
// for text that is not a number, and the program's decimal-comma rule.
#pragma once

#include <QString>
#include <stdexcept>

namespace veltran::toolkit {

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "'abc' is not a valid integer value" for anything but an optionally signed whole number
// (surrounding blanks allowed; "$1F" hexadecimal as the toolkit accepts it).
int toInt(const QString& text);
// "'abc' is not a valid floating point value" for text that is not a decimal number in the
// program's current notation.
double toFloat(const QString& text, bool decimalComma);
// Rewrites '.' as ',' when the decimal comma is in use, and ',' as '.' when not.
QString withDecimalSeparator(const QString& text, bool decimalComma);

// On unless the system's decimal separator is '.'.
bool systemUsesDecimalComma();

}  // namespace veltran::toolkit
