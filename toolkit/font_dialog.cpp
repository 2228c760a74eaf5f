// The font chooser: Qt's font dialog with the effects it lacks here (the text colour) beside it.
#include "toolkit/font_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "toolkit/platform.h"

namespace veltran::toolkit {

namespace {
// A function-local static exists on first use and holds no handler until one is installed.
FontDialogHandler& handlerSlot()
{
    static FontDialogHandler handler;
    return handler;
}

// Shows the colour as the label's background; QColor::name gives "#rrggbb".
void paintSwatch(QLabel* swatch, const QColor& c)
{
    swatch->setStyleSheet(QString("background-color: %1; border: 1px solid black").arg(c.name()));
}
}  // namespace

// The previous handler is moved out before the new one goes in, so a caller can restore it later;
// installing an empty function brings back the real dialog.
FontDialogHandler setFontDialogHandler(FontDialogHandler handler)
{
    FontDialogHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial)
{
    // An installed handler answers at once, and no widget is built.
    if (handlerSlot()) return handlerSlot()(initial);
    QDialog dialog(parent);
    dialog.setWindowTitle("Font");
    auto* fonts = new QFontDialog(initial.font, &dialog);
    // NoButtons hides the font dialog's own OK and Cancel so that the outer box's buttons decide;
    // a non-native dialog is needed for it to live inside another window.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // The Qt::Widget flag makes the font dialog a plain child of the outer dialog rather than a
    // window of its own.
    fonts->setWindowFlags(Qt::Widget);
    auto* swatch = new QLabel(&dialog);
    swatch->setFixedSize(40, 20);
    QColor colour = initial.colour;
    paintSwatch(swatch, colour);
    auto* pick = new QPushButton("Colour...", &dialog);
    // The lambda holds `colour` and `swatch` by reference; this is valid because it can only run
    // during dialog.exec() inside this call.
    QObject::connect(pick, &QPushButton::clicked, &dialog, [&] {
        // The colour changes only when the colour chooser returns a value; cancelling it keeps the
        // previous colour and swatch.
        if (auto c = chooseColour(&dialog, colour)) {
            colour = *c;
            paintSwatch(swatch, colour);
        }
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* effects = new QHBoxLayout;
    effects->addWidget(new QLabel("Colour:", &dialog));
    effects->addWidget(swatch);
    effects->addWidget(pick);
    effects->addStretch();
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(effects);
    layout->addWidget(buttons);
    // Cancel or closing the window discards the font and the colour alike.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The font is read after exec while the outer dialog, which owns `fonts`, is still alive.
    return FontChoice{fonts->currentFont(), colour};
}

}  // namespace veltran::toolkit
