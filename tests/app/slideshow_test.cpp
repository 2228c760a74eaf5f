// The slide show: the entries shown tick by tick in both end-of-list behaviours, the interval
// rule, F12 starting and stopping, a click in the list stopping it, and a shown entry.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/slideshow.h"
#include "app/windows.h"
#include "editing/ui/image_window.h"
#include "support/scripted_dialogs.h"

using namespace veltran;

namespace {

std::vector<int> shown(const std::vector<std::string>& entries, bool back, int ticks)
{
    int marked = 0;
    for (const auto& e : entries) marked += e.rfind("[X]", 0) == 0;
    int index = 0, step = 1;
    std::vector<int> out;
    for (int t = 0; t < ticks; ++t)
        if (const auto i = slidetick(entries, marked, back, index, step)) out.push_back(*i);
    return out;
}

}  // namespace

TEST(SlideShowSteps, BackAndForthCyclingAndFewMarks)
{
    const std::vector<std::string> five{"[X] a", "[X] b", "[X] c", "[X] d", "[X] e"};
    EXPECT_EQ(shown(five, true, 10), (std::vector<int>{0, 1, 2, 3, 4, 3, 2, 1, 0, 1}));
    EXPECT_EQ(shown(five, false, 7), (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
    const std::vector<std::string> two{"[X] a", "[_] b", "[_] c", "[X] d", "[_] e"};
    EXPECT_EQ(shown(two, false, 4), (std::vector<int>{0, 3, 0, 3}));
    EXPECT_TRUE(shown({"[_] a", "[X] b", "[_] c"}, true, 3).empty());
    // A count out of step with the list never hangs the timer.
    int index = 0, step = 1;
    EXPECT_FALSE(slidetick({"[_] a", "[_] b"}, 2, true, index, step));
}

TEST(SlideShowSteps, IntervalFieldRule)
{
    struct {
        const char* typed;
        const char* text;
        std::optional<int> interval;
    } cases[] = {{"5", "5", 5},         {"", "100", 100},        {"0250", "100", 100}, {"99999", "100", 100},
                 {"12345", "12345", 12345}, {"abc", "100", 100}, {"5a", "5a", std::nullopt}, {"-3", "100", 100}};
    for (const auto& c : cases) {
        const SlideInterval s = slideinterval(c.typed);
        EXPECT_EQ(s.text, c.text) << c.typed;
        EXPECT_EQ(s.interval, c.interval) << c.typed;
    }
}

TEST(SlideShowWindow, F12StartsAndStopsAndAClickStops)
{
    QTemporaryDir settings, photos;
    Workspace ws;
    auto windows = createWindows(ws, {settings.path() + "/veltran.ini", {}});
    TForm1& main = *windows->form1;
    auto* form10 = static_cast<TForm10*>(windows->form10);
    ws.current_folder = (photos.path() + "/").toStdString();
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) {
        Image img(4, 3);
        img.setPixel(0, 0, {std::uint8_t(n[0]), 0, 0});
        writeFileAtomically(ws.current_folder + n, encodeBmp(img));
    }
    main.imageList().clear();
    for (const char* e : {"[X] a.bmp", "[_] b.bmp", "[X] c.bmp"}) main.imageList().addIfNew(e);

    form10->EdInterval->setText("40");
    QAction* f12 = main.action("Slideshow1");
    EXPECT_EQ(f12->shortcut(), QKeySequence("F12"));
    f12->trigger();
    EXPECT_TRUE(main.Timer1->isActive());
    EXPECT_EQ(main.Timer1->interval(), 40);
    // Two ticks: a.bmp, then c.bmp, shown in the image window under its caption.
    QMetaObject::invokeMethod(main.Timer1, "timeout", Qt::DirectConnection);
    QMetaObject::invokeMethod(main.Timer1, "timeout", Qt::DirectConnection);
    EXPECT_EQ(main.imageList().selectedIndex(), 2);
    EXPECT_EQ(windows->form3->windowTitle(), "VELTRAN: I m a g e  c.bmp");
    EXPECT_EQ(ws.bmp_load.pixel(0, 0).b, 'c');
    EXPECT_TRUE(main.Timer1->isActive());  // the show's own selection does not stop it
    f12->trigger();
    EXPECT_FALSE(main.Timer1->isActive());

    // A click on an entry stops a running show and starts it from there.
    f12->trigger();
    main.imageList().select(1);
    main.ListBox1Click();
    EXPECT_FALSE(main.Timer1->isActive());
    EXPECT_EQ(ws.slide_index, 1);

    // Typing into the field sets the interval by the rule; a field that is no number stops
    // nothing and starts nothing.
    form10->EdInterval->setText("");
    emit form10->EdInterval->textEdited("");
    EXPECT_EQ(form10->EdInterval->text(), "100");
    EXPECT_EQ(main.Timer1->interval(), 100);
    veltran::testing::ScriptedMessages messages;
    form10->EdInterval->setText("5a");
    f12->trigger();
    EXPECT_FALSE(main.Timer1->isActive());
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(messages.asked[0].text.contains("no whole number"));
}
