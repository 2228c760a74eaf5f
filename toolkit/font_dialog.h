// The platform's font chooser with a text colour, behind a seam tests can answer.
#pragma once

#include <QColor>
#include <QFont>
#include <functional>
#include <optional>

class QWidget;

namespace veltran::toolkit {

struct FontChoice {
    QFont font;                    // family, point size, bold, italic, underline, strike-out
    QColor colour = Qt::black;
};

using FontDialogHandler = std::function<std::optional<FontChoice>(const FontChoice& initial)>;
// Installs a handler that answers every following font dialog; returns the previous one.
FontDialogHandler setFontDialogHandler(FontDialogHandler handler);

// The chosen font and colour, or nothing on Cancel.
std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial);

}  // namespace veltran::toolkit
