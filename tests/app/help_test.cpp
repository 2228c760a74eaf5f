// The help window, the short reference, the home page and the update check at start.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>
#include <gtest/gtest.h>

#include "app/help_window.h"
#include "app/result_window.h"
#include "app/settings.h"
#include "app/website.h"
#include "app/windows.h"
#include "support/local_http_server.h"
#include "support/scripted_dialogs.h"
#include "toolkit/web.h"

using namespace veltran;
using veltran::testing::closedSite;
using veltran::testing::LocalHttpServer;
using veltran::testing::ScriptedMessages;

namespace {

// Records what the program asks the desktop to open.
struct RecordedOpens {
    // While this object lives, each URL the program asks the desktop to open is recorded instead
    // of opened, and reported as opened.
    RecordedOpens()
    {
        previous = toolkit::setOpenHandler([this](const QUrl& url) {
            opened.append(url.toString());
            return true;
        });
    }
    // The previous handler is restored, so that no later test records into a destroyed object.
    ~RecordedOpens() { toolkit::setOpenHandler(std::move(previous)); }
    QStringList opened;
    toolkit::OpenHandler previous;
};

// Starts a full program in a temporary settings folder; the update check at start uses the site
// written into veltran.ini.
struct Started {
    QTemporaryDir dir;
    Workspace ws;
    std::unique_ptr<Windows> windows;

    // Starts the program with veltran.ini naming `site`.
    void start(const QString& site)
    {
        const QString ini = dir.path() + "/veltran.ini";
        // writeLastFolder creates the settings file first; the site line is then appended to it,
        // ending with a line break.
        writeLastFolder(ini, "");
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::Append));
        f.write("site=" + site.toUtf8() + "\n");
        f.close();
        windows = createWindows(ws, {ini, {}});
    }
    QAction* item(const char* name) { return windows->form1->action(name); }
};

// A 200 reply with the given body; the third member stays empty, because it is the redirect target
// (see the 302 case).
LocalHttpServer::Page version(const QByteArray& text) { return {200, text, {}}; }

}  // namespace

TEST(HelpContents, OffsetsCountLinesWithTwoCharacterBreaksFrom66)
{
    const HelpContents c = helpContents("[==>] First\nabc\n\n[==>] Second\r\nxy [==>] third");
    // A heading is any line containing "[==>]", even when it does not begin with it; each line
    // counts its length plus 2, whether it ended in "\n" or "\r\n".
    EXPECT_EQ(c.headings, (QStringList{"[==>] First", "[==>] Second", "xy [==>] third"}));
    // 66; 66 + 13 + 5 + 2; that + 14.
    EXPECT_EQ(c.offsets, (std::vector<std::uint16_t>{66, 86, 100}));

    // Past 65535 characters the offset wraps; the heading is still found by its text.
    const QString filler(70000, 'x');
    const QString text = "[==>] A\n" + filler + "\n[==>] B\nend";
    const HelpContents far = helpContents(text);
    ASSERT_EQ(far.offsets.size(), 2u);
    // 66 + 9 + 70002 = 70077, which wraps in 16 bits to 70077 - 65536 = 4541.
    EXPECT_EQ(far.offsets[1], std::uint16_t(66 + 9 + 70002));
    EXPECT_EQ(headingLine(text, "[==>] B", far.offsets[1]), 2);
    EXPECT_EQ(headingLine(text, "[==>] A", far.offsets[0]), 0);
    // Lines count from 0, and a heading paired with another heading's offset is not found.
    EXPECT_EQ(headingLine(text, "[==>] B", far.offsets[0]), -1);
}

TEST(HelpWindow, EveryLanguageHasTheSameHeadingsInItsTableOfContents)
{
    TForm2 help;
    EXPECT_EQ(help.objectName(), "TForm2");
    EXPECT_EQ(help.windowTitle(), "VELTRAN  Help");
    EXPECT_EQ(help.front(), help.ListBox1);
    const std::pair<QPushButton*, const char*> buttons[] = {{help.Button1, "English"},
                                                            {help.BnDeEn, "Deutsch"},
                                                            {help.BnFR, "Francais"},
                                                            {help.BnIT, "Italiano"},
                                                            {help.BnES, "Español"}};
    // -1 marks "not yet set"; the first pass (i = 0) is English and fixes the count that every
    // later language must match.
    int englishCount = -1;
    for (int i = 0; i < 5; ++i) {
        auto [button, caption] = buttons[i];
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        // This relies on the Language values following the order of the buttons array.
        const auto language = TForm2::Language(i);
        const QString text = manualText(language);
        const HelpContents c = helpContents(text);
        EXPECT_GE(c.headings.size(), 20) << caption;
        if (englishCount < 0) englishCount = int(c.headings.size());
        // A translation carries every chapter of the English manual.
        EXPECT_EQ(c.headings.size(), englishCount) << caption;
        EXPECT_EQ(help.memo(language)->toPlainText(), text);

        // Clicking the button fills the contents list with that language's headings and offsets
        // and brings the list to the front.
        button->click();
        EXPECT_EQ(help.language(), language);
        EXPECT_EQ(help.front(), help.ListBox1);
        ASSERT_EQ(help.ListBox1->count(), c.headings.size()) << caption;
        for (int k = 0; k < help.ListBox1->count(); ++k) EXPECT_EQ(help.ListBox1->item(k)->text(), c.headings[k]);
        EXPECT_EQ(help.offsets(), c.offsets);
    }
}

TEST(HelpWindow, GermanHeadingOnCloningScrollsTheGermanTextToIt)
{
    TForm2 help;
    // The window is sized and shown so that the text has a scroll range to move through.
    help.resize(600, 300);
    help.show();
    help.BnDeEn->click();
    const auto found = help.ListBox1->findItems("Klonen", Qt::MatchContains);
    ASSERT_FALSE(found.isEmpty());
    help.ListBox1->setCurrentItem(found.front());
    // setCurrentItem does not run the click handler, so the handler is called directly.
    help.ListBox1Click();
    EXPECT_EQ(help.front(), help.Mehilfe);
    const QTextCursor cursor = help.Mehilfe->textCursor();
    EXPECT_EQ(cursor.selectedText(), found.front()->text());
    EXPECT_EQ(cursor.block().text(), found.front()->text());
    EXPECT_GT(help.Mehilfe->verticalScrollBar()->value(), 0);  // scrolled down to it

    help.BnCloseHelp->click();
    EXPECT_FALSE(help.isVisible());
}

TEST(HelpWindow, ManualItemShowsTheWindowAndHidesOtherToolWindows)
{
    Started s;
    // A closed site makes the update check at start find nothing, so no message gets in the way.
    s.start(closedSite());
    s.windows->form8->show();
    s.item("Manual1")->trigger();
    EXPECT_TRUE(s.windows->form2->isVisible());
    EXPECT_FALSE(s.windows->form8->isVisible());
}

TEST(UpdateCheck, AnnouncesOnlyADateAfterTheBuild)
{
    // Only an eight-digit date later than the build is announced; spaces and line breaks around it
    // are ignored, while empty, short or non-date text is not.
    const std::pair<QByteArray, bool> cases[] = {
        {"20220801", true},   {"20220715", false}, {"20211231", false},
        {"20220715\n", false}, // a trailing line break is no newer version
        {"  20220801\r\n", true}, {"", false}, {"Not found", false}, {"2022080", false},
    };
    for (const auto& [text, shown] : cases) {
        LocalHttpServer server;
        server.pages["/latestversion32.txt"] = version(text);
        // A fresh server and message recorder for each case keep the counts apart.
        ScriptedMessages messages;
        updatecheck(server.site());
        ASSERT_EQ(messages.asked.size(), shown ? 1u : 0u) << text.toStdString();
        if (shown) {
            EXPECT_EQ(messages.asked[0].text,
                      "New free version of VELTRAN available! Please\rdownload from " + server.site() +
                          " as soon as possible.");
        }
        // Whatever the answer, the check begins with a HEAD request.
        EXPECT_EQ(server.requests.first(), "HEAD /latestversion32.txt");
    }
}

TEST(UpdateCheck, FollowsRedirectsAndStaysSilentWhenTheSiteFails)
{
    {
        LocalHttpServer server;
        // The 302 reply's third member is the redirect target, which is followed to the version
        // text.
        server.pages["/latestversion32.txt"] = {302, {}, "/v2/latestversion32.txt"};
        server.pages["/v2/latestversion32.txt"] = version("20220801");
        ScriptedMessages messages;
        updatecheck(server.site());
        EXPECT_EQ(messages.asked.size(), 1u);
    }
    for (int status : {404, 500}) {
        LocalHttpServer server;
        server.pages["/latestversion32.txt"] = {status, "20990101", {}};
        ScriptedMessages messages;
        updatecheck(server.site());
        EXPECT_TRUE(messages.asked.empty()) << status;
        // On an error status the check stops after the HEAD request, without a GET, even though
        // the body names a later date.
        EXPECT_EQ(server.requests, QStringList{"HEAD /latestversion32.txt"});
    }
    {
        ScriptedMessages messages;
        updatecheck(closedSite());
        EXPECT_TRUE(messages.asked.empty());
    }
    {
        // A site that takes the connection and never answers holds start-up up for about two
        // seconds at most.
        LocalHttpServer server;
        server.silent = true;
        ScriptedMessages messages;
        QElapsedTimer clock;
        clock.start();
        updatecheck(server.site());
        // The limit is set well above two seconds so that a slow machine does not fail the test.
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(messages.asked.empty());
    }
}

TEST(UpdateCheck, RunsOnceAtStartFromTheSiteOfTheSettingsFile)
{
    {
        LocalHttpServer server;
        server.pages["/latestversion32.txt"] = version("20220801");
        ScriptedMessages messages;
        Started s;
        s.start(server.site());
        // The site line of the settings file becomes ws.web_site, and the one check at start asks
        // it with HEAD and then GET.
        EXPECT_EQ(s.ws.web_site, server.site().toStdString());
        EXPECT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(server.requests, (QStringList{"HEAD /latestversion32.txt", "GET /latestversion32.txt"}));
    }
    {
        ScriptedMessages messages;
        Started s;
        s.start(closedSite());
        EXPECT_TRUE(messages.asked.empty());
        // With the site unreachable, start-up still completes and shows the main window without a
        // message.
        EXPECT_TRUE(s.windows->form1->isVisible());
    }
}

TEST(ShortReference, PageFollowsTheActiveWindowAndTheDecimalSeparator)
{
    QTemporaryDir local;
    // Empty local pages are enough, because only the URL that gets opened is checked.
    for (const char* page : {"form4_100.htm", "form4_101.htm"}) {
        QFile f(local.path() + "/" + page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (int number : {100, 101}) {
        Started s;
        s.start(closedSite());
        s.ws.help_language_number = number;
        s.ws.help_base = (local.path() + "/").toStdString();
        s.windows->form4->activateWindow();
        // Events are processed so that the activation reaches the program, which then picks
        // form4's page.
        QApplication::processEvents();
        ASSERT_TRUE(s.windows->form4->isActiveWindow());
        const std::string page = "form4_" + std::to_string(number) + ".htm";
        EXPECT_EQ(s.ws.help_page, page);

        // The local page opens without asking the network, so offline users have their help.
        RecordedOpens opens;
        ScriptedMessages messages;
        s.item("Shortreference1")->trigger();
        // The page opens from the local folder as a file URL.
        EXPECT_EQ(opens.opened, QStringList{QUrl::fromLocalFile(local.path() + "/" + QString::fromStdString(page)).toString()});
        EXPECT_TRUE(messages.asked.empty());
        EXPECT_EQ(s.item("Shortreference1")->shortcutContext(), Qt::ApplicationShortcut);
    }
}

TEST(ShortReference, WebPagesAndTheHomePageOpenOnlyWhenTheSiteAnswers)
{
    struct Case {
        int whatsnew;          // 0: nothing listens
        bool opens;
        bool notFoundBox;
    };
    // The cases are: site answers 200 (both pages open), site answers 404 (nothing opens,
    // silently), and nothing listens (one "not found" box per item).
    for (const Case c : {Case{200, true, false}, Case{404, false, false}, Case{0, false, true}}) {
        LocalHttpServer server;
        if (c.whatsnew) server.pages["/whatsnew.htm"] = {c.whatsnew, "news", {}};
        const QString site = c.whatsnew ? server.site() : closedSite();
        Started s;
        s.start(site);
        // The help base lies on the site itself, so the short reference needs the site just as the
        // home page does.
        s.ws.help_base = (site + "veltran_helpfiles/").toStdString();
        s.ws.help_page = "form3d_101.htm";

        RecordedOpens opens;
        ScriptedMessages messages;
        s.item("Shortreference1")->trigger();
        s.item("Homepage1")->trigger();
        const QStringList expected{site + "veltran_helpfiles/form3d_101.htm", site};
        EXPECT_EQ(opens.opened, c.opens ? expected : QStringList{}) << c.whatsnew;
        ASSERT_EQ(messages.asked.size(), c.notFoundBox ? 2u : 0u) << c.whatsnew;
        if (c.notFoundBox) {
            EXPECT_EQ(messages.asked[0].text, "Sorry, " + site + " not found");
            EXPECT_EQ(messages.asked[0].buttons, toolkit::Buttons::Ok);
        }
    }
}

TEST(ShortReference, TheBuildPutsEveryPageBesideTheProgramAndStartTakesThatFolder)
{
    const QString local = QCoreApplication::applicationDirPath() + "/veltran_helpfiles/";
    for (const char* window : {"form1_", "form3_", "form4_", "form3d_"})
        for (const char* number : {"100", "101"}) {
            const QString page = local + window + number + ".htm";
            // Each window has a page in both numbered variants beside the program, larger than 500
            // bytes.
            EXPECT_GT(QFileInfo(page).size(), 500) << page.toStdString();
        }
    Started s;
    s.start(closedSite());
    EXPECT_EQ(QString::fromStdString(s.ws.help_base), local);
    // The starting page is the main window's, numbered by the workspace's help language number.
    EXPECT_EQ(s.ws.help_page, "form1_" + std::to_string(s.ws.help_language_number) + ".htm");
}
