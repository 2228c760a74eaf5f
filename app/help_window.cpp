// The help window: five manual texts on top of each other, their table of contents, and the
// Help menu's commands.
#include "app/help_window.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QVBoxLayout>
#include <array>

#include "app/website.h"
#include "app/windows.h"
#include "engine/workspace.h"

namespace veltran {

namespace {
// Added to every stored heading offset; headingLine must use the same value to find the heading
// again.
constexpr int kOffsetBase = 66;
// Each line counts two characters for its break, whether the text used "\n" or "\r\n".
constexpr int kLineBreak = 2;

// Indexed by the Language value, so the order here must match the enum's.
const char* const kManualFiles[] = {"manual_en.txt", "manual_de.txt", "manual_fr.txt", "manual_it.txt",
                                    "manual_es.txt"};
}  // namespace

HelpContents helpContents(const QString& text)
{
    HelpContents c;
    std::uint32_t s = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // A trailing carriage return is dropped so line lengths do not depend on the break style.
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.contains(QLatin1String(kHeadingMarker))) {
            c.headings.append(line.toString());
            // Example: for "A\n[==>] B\n" the first line adds 1+2 to s, so the heading's offset is
            // 3+66=69; past 65535 the cast wraps.
            c.offsets.push_back(std::uint16_t(s + kOffsetBase));
        }
        s += std::uint32_t(line.size() + kLineBreak);
    }
    return c;
}

int headingLine(const QString& text, const QString& heading, std::uint16_t offset)
{
    std::uint32_t s = 0;
    int number = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        // Counts lines exactly as helpContents does, so a heading listed there gives the same
        // offset here.
        if (std::uint16_t(s + kOffsetBase) == offset && line == heading) return number;
        s += std::uint32_t(line.size() + kLineBreak);
        ++number;
    }
    return -1;
}

QString manualText(TForm2::Language language)
{
    QFile f(QStringLiteral(":/manual/") + kManualFiles[language]);
    // A resource that cannot be opened gives an empty text, and so an empty table of contents.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

TForm2::TForm2() : toolkit::ShellWindow("TForm2", "VELTRAN  Help")
{
    // Stays above the other windows and does not take the focus when shown.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Example: on an available area of 1366 by 728 the window is 860 by min(760, 688)=688; the
    // height never falls below 300.
    resize(std::min(860, screen.width() - 20), std::max(300, std::min(760, screen.height() - 40)));

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    Button1 = button("Button1", "English");
    BnDeEn = button("BnDeEn", "Deutsch");
    BnFR = button("BnFR", "Francais");
    BnIT = button("BnIT", "Italiano");
    BnES = button("BnES", QString::fromUtf8("Español"));
    BnCloseHelp = button("BnCloseHelp", "Back");

    auto memo = [this](const char* name, Language language) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(name);
        m->setReadOnly(true);
        m->setPlainText(manualText(language));
        return m;
    };
    MeHelp = memo("MeHelp", English);
    Mehilfe = memo("Mehilfe", German);
    MemoFR = memo("MemoFR", French);
    MemoIT = memo("MemoIT", Italian);
    MemoES = memo("MemoES", Spanish);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button1, BnDeEn, BnFR, BnIT, BnES}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BnCloseHelp);
    // The six share one place; whichever was brought to the front is seen.
    pile_ = new QStackedLayout;
    // The texts take the stack positions 0 to 4 in Language order, and the contents list takes
    // position 5.
    for (QWidget* w : std::initializer_list<QWidget*>{MeHelp, Mehilfe, MemoFR, MemoIT, MemoES, ListBox1})
        pile_->addWidget(w);
    auto* column = new QVBoxLayout(this);
    column->addLayout(buttons);
    column->addLayout(pile_);

    const std::pair<QPushButton*, Language> languages[] = {
        {Button1, English}, {BnDeEn, German}, {BnFR, French}, {BnIT, Italian}, {BnES, Spanish}};
    for (auto [b, language] : languages)
        connect(b, &QPushButton::clicked, this, [this, language = language] { chooseLanguage(language); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(BnCloseHelp, &QPushButton::clicked, this, [this] { hide(); });

    // Starts with the English contents in front.
    chooseLanguage(English);
}

QPlainTextEdit* TForm2::memo(Language language) const
{
    const std::array<QPlainTextEdit*, 5> memos{MeHelp, Mehilfe, MemoFR, MemoIT, MemoES};
    // The array follows the Language values, so a language indexes its text directly.
    return memos[std::size_t(language)];
}

QWidget* TForm2::front() const { return pile_->currentWidget(); }

void TForm2::lieshelpfile(const QPlainTextEdit* memo)
{
    const HelpContents c = helpContents(memo->toPlainText());
    ListBox1->clear();
    ListBox1->addItems(c.headings);
    // Headings and offsets are replaced together, so row i of the list pairs with offsets_[i].
    offsets_ = c.offsets;
    pile_->setCurrentWidget(ListBox1);
}

void TForm2::chooseLanguage(Language language)
{
    language_ = language;
    lieshelpfile(memo(language));
}

void TForm2::ListBox1Click()
{
    QPlainTextEdit* text = memo(language_);
    // The text comes to the front even when no valid row is selected or the heading is not found.
    pile_->setCurrentWidget(text);
    const int row = ListBox1->currentRow();
    if (row < 0 || std::size_t(row) >= offsets_.size()) return;
    const QString heading = ListBox1->item(row)->text();
    const int line = headingLine(text->toPlainText(), heading, offsets_[std::size_t(row)]);
    // With no matching line the text stays where it was scrolled.
    if (line < 0) return;
    const QTextBlock block = text->document()->findBlockByNumber(line);
    QTextCursor cursor(block);
    // The selection runs from the start of the heading's line to the end of the heading's text.
    cursor.setPosition(block.position() + int(heading.size()), QTextCursor::KeepAnchor);
    // From the end back up, so the heading lands at the top of the view.
    text->moveCursor(QTextCursor::End);
    text->setTextCursor(cursor);
    text->ensureCursorVisible();
}

void TForm2::showEvent(QShowEvent* event)
{
    if (formtotop) formtotop(this);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is centred across the available area, 4 pixels below its top, each time it is
    // shown.
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + 4);
    ShellWindow::showEvent(event);
}

void connectHelp(Workspace& ws, Windows& windows)
{
    TForm2* help = windows.form2;
    TForm1* form1 = windows.form1;
    // The help window hands its own formtotop on to the main window's, passing itself as sender.
    help->formtotop = [form1](QWidget* sender) { form1->formtotop(sender); };
    // F1 asks for the page of whichever window is active, not only the main window's.
    form1->action("Shortreference1")->setShortcutContext(Qt::ApplicationShortcut);
    form1->setHandler("Manual1", [help] {
        help->show();
        help->raise();
    });
    form1->setHandler("Shortreference1", [&ws] { Shortreference1Click(ws); });
    form1->setHandler("Homepage1", [&ws] { Homepage1Click(ws); });
}

}  // namespace veltran
