// Conversion of number fields.
#include "toolkit/numbers.h"

#include <QLocale>

namespace veltran::toolkit {

int toInt(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int value = 0;
    // A '$' prefix reads the rest as hexadecimal, so "$1F" gives 31 and "-$1F" gives -31; text
    // that is empty or holds an inner blank is never parsed, leaves ok false and throws.
    if (t.startsWith('$'))
        value = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith("-$"))
        value = -t.mid(2).toInt(&ok, 16);
    else if (!t.isEmpty() && !t.contains(' '))
        value = t.toInt(&ok, 10);
    // The message quotes the text as given, before trimming.
    if (!ok) throw ConversionError(("'" + text + "' is not a valid integer value").toStdString());
    return value;
}

QString withDecimalSeparator(const QString& text, bool decimalComma)
{
    QString t = text;
    if (decimalComma)
        t.replace('.', ',');
    else
        t.replace(',', '.');
    return t;
}

double toFloat(const QString& text, bool decimalComma)
{
    // Both separators are first made the program's one, then the comma is turned back into a dot,
    // so with the decimal comma on "1.5" and "1,5" both reach the C locale as "1.5".
    QString t = withDecimalSeparator(text.trimmed(), decimalComma);
    // The check is on the program's own notation; the C locale then reads the digits.
    if (decimalComma) t.replace(',', '.');
    bool ok = false;
    const double value = t.isEmpty() || t.contains(' ') ? 0.0 : QLocale::c().toDouble(t, &ok);
    if (!ok) throw ConversionError(("'" + text + "' is not a valid floating point value").toStdString());
    return value;
}

bool systemUsesDecimalComma() { return QLocale::system().decimalPoint() != QStringLiteral("."); }

}  // namespace veltran::toolkit
