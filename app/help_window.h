// The help window TForm2 ("Manual  EN / DE / FR / IT / ES"): the manual in five languages and a
// table of contents of its headings, the lines that carry "[==>]".
#pragma once

#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/shellwindow.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace veltran {


inline constexpr const char* kHeadingMarker = "[==>]";

// The headings of a manual text and, for each, the character offset `lieshelpfile` keeps: the
// lengths of the lines before it, each with a two-character line break, plus 66, as an unsigned
// 16-bit number.
struct HelpContents {
    QStringList headings;
    std::vector<std::uint16_t> offsets;
};
HelpContents helpContents(const QString& text);

// The line of `text` that holds the heading stored with `offset`, or -1. The 16-bit offset
// repeats every 65536 characters, so the heading's own text settles which line is meant.
int headingLine(const QString& text, const QString& heading, std::uint16_t offset);

class TForm2 : public toolkit::ShellWindow {
    Q_OBJECT
public:
    enum Language { English = 0, German = 1, French = 2, Italian = 3, Spanish = 4 };

    TForm2();

    // `lieshelpfile`: fills the table of contents from one manual text and puts it in front.
    void lieshelpfile(const QPlainTextEdit* memo);
    // A language button: that language's table of contents.
    void chooseLanguage(Language language);
    // `ListBox1Click`: the current language's text in front, scrolled to the clicked heading.
    void ListBox1Click();

    Language language() const { return language_; }
    QPlainTextEdit* memo(Language language) const;
    const std::vector<std::uint16_t>& offsets() const { return offsets_; }
    // Which of the six controls that share the window's place is in front.
    QWidget* front() const;

    // Hides the other tool windows as the window comes up (`formtotop`).
    std::function<void(QWidget* sender)> formtotop;

    QPlainTextEdit* MeHelp = nullptr;
    QPlainTextEdit* Mehilfe = nullptr;
    QPlainTextEdit* MemoFR = nullptr;
    QPlainTextEdit* MemoIT = nullptr;
    QPlainTextEdit* MemoES = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BnDeEn = nullptr;
    QPushButton* BnFR = nullptr;
    QPushButton* BnIT = nullptr;
    QPushButton* BnES = nullptr;
    QPushButton* BnCloseHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStackedLayout* pile_ = nullptr;
    Language language_ = English;
    std::vector<std::uint16_t> offsets_;
};

// The manual text of one language, as delivered with the program.
QString manualText(TForm2::Language language);

}  // namespace veltran
