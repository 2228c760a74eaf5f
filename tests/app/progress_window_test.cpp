// The progress window and the protocol of long operations, with a driven clock: timer ticks,
// bar and counter, the run-away rule, Stop, Exit and the completion signal.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/progress_window.h"
#include "app/windows.h"
#include "engine/progress.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"
#include "toolkit/sound.h"

using namespace veltran;

namespace {

// A progress window on a clock the test moves, with sounds, message boxes and the end of the
// program recorded instead of carried out.
struct ProgressFixture : ::testing::Test {
    Workspace ws;
    TForm7 form{ws};
    std::int64_t now = 1'000'000;
    std::vector<std::string> events;  // sounds, messages and ends in their order
    std::vector<int> exitCodes;
    toolkit::MessageHandler oldMessages;
    toolkit::SoundHandler oldSounds;

    void SetUp() override
    {
        form.Timer1.clock = [this] { return now; };
        form.end_program = [this](int code) {
            exitCodes.push_back(code);
            events.push_back("end");
        };
        oldMessages = toolkit::setMessageHandler([this](const toolkit::Message& m) {
            events.push_back("message:" + m.text.toStdString());
            return toolkit::Answer::Ok;
        });
        oldSounds = toolkit::setSoundHandler([this](toolkit::Sound s) {
            events.push_back(s == toolkit::Sound::System ? "system sound" : "signal");
        });
    }
    void TearDown() override
    {
        form.Ready();
        toolkit::setMessageHandler(oldMessages);
        toolkit::setSoundHandler(oldSounds);
    }

    void begin(int total, const char* caption = "Stacking")
    {
        ws.progress_caption = caption;
        ws.progress_total = std::uint16_t(total);
        form.start();
    }
    // One second passes, then the operation lets events run once.
    void tick()
    {
        now += 1000;
        form.processEvents();
    }
    int count(const std::string& what) const { return int(std::count(events.begin(), events.end(), what)); }
};

TEST_F(ProgressFixture, StartShowsTheWindowAndResetsTheRun)
{
    ws.stop_requested = true;
    ws.progress_count = 7;
    begin(5, "Colour stacking");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "VELTRAN Progress");
    EXPECT_EQ(form.Label1->text(), "Colour stacking");
    EXPECT_EQ(form.LaCount->text(), "0");
    EXPECT_TRUE(form.Timer1.enabled());
    EXPECT_FALSE(ws.stop_requested);
    EXPECT_EQ(ws.progress_count, 0);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(form.y(), QGuiApplication::primaryScreen()->availableGeometry().y() + 4);

    EXPECT_EQ(form.CBBeepwhendone->text(), "Beep when done");
    EXPECT_EQ(form.PnStop->text(), "Stop image processing");
    EXPECT_EQ(form.PaQuit->text(), "Exit VELTRAN");
    EXPECT_EQ(form.ProgressBar1->maximum(), 100);

    form.Ready();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_EQ(form.Label1->text(), "");
    EXPECT_EQ(form.LaCount->text(), "0");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressFixture, BarAndCounterFollowTheTicks)
{
    begin(4);
    tick();
    tick();
    EXPECT_EQ(ws.progress_count, 2);
    EXPECT_EQ(form.ProgressBar1->value(), 40);  // 2 × 100 div 5
    EXPECT_EQ(form.LaCount->text(), "2/4");
    // Past the expected total the bar stays full until the run-away rule.
    for (int i = 0; i < 4; ++i) tick();
    EXPECT_EQ(ws.progress_count, 6);
    EXPECT_EQ(form.ProgressBar1->value(), 100);
    EXPECT_TRUE(exitCodes.empty());
}

TEST_F(ProgressFixture, TicksComeOnlyWhileEventsAreProcessedAndNeverPileUp)
{
    begin(10);
    now += 5000;  // five seconds of work without letting events run
    EXPECT_EQ(ws.progress_count, 0);
    form.processEvents();
    EXPECT_EQ(ws.progress_count, 1);  // one tick, not five
    form.processEvents();
    EXPECT_EQ(ws.progress_count, 1);  // no second has passed since
    now += 999;
    form.processEvents();
    EXPECT_EQ(ws.progress_count, 1);
    now += 1;
    form.processEvents();
    EXPECT_EQ(ws.progress_count, 2);
    form.Ready();
    now += 5000;
    form.processEvents();
    EXPECT_EQ(ws.progress_count, 2);  // the timer is off after Ready
}

// The tick after 1.5 times the total (rounded down) ends the program: with total 10 the 16th,
// with 1 the 2nd, with 0 the 1st.
TEST_F(ProgressFixture, RunAwayRuleEndsTheProgramAtTheRightTick)
{
    struct Case {
        int total;
        int endingTick;
    };
    for (const Case c : {Case{10, 16}, Case{1, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.total);
        events.clear();
        exitCodes.clear();
        begin(c.total);
        for (int t = 1; t < c.endingTick; ++t) tick();
        EXPECT_TRUE(exitCodes.empty());
        EXPECT_FALSE(ws.stop_requested);
        tick();
        EXPECT_EQ(ws.progress_count, c.endingTick);
        EXPECT_TRUE(ws.stop_requested);
        ASSERT_EQ(exitCodes, std::vector<int>{1});
        const std::vector<std::string> expected = {
            "system sound", "message:Oops - something went wrong - sorry!\n\rVELTRAN will be stopped...", "end"};
        EXPECT_EQ(events, expected);
        form.Ready();
    }
}

// The protocol as an operation runs it: one processing of events per step never reaches the
// run-away rule, however long each step takes.
TEST(ProgressProtocol, SlowStepsWithOneProcessingEachNeverRunAway)
{
    QTemporaryDir dir;
    Workspace ws;
    auto windows = createWindows(ws, {dir.path() + "/veltran.ini", {}});
    TForm7* form = windows->form7;
    std::int64_t now = 0;
    int ends = 0;
    form->Timer1.clock = [&] { return now; };
    form->end_program = [&](int) { ++ends; };

    for (int total : {1, 2, 3, 10}) {
        for (int stepMs : {1001, 1500, 2500, 60000}) {
            SCOPED_TRACE(::testing::Message() << total << " steps of " << stepMs << " ms");
            {
                ProgressRun run(ws, "Stacking", total);
                EXPECT_TRUE(form->isVisible());
                for (int i = 0; i < total; ++i) {
                    now += stepMs;  // the work of one image
                    ASSERT_TRUE(run.step());
                    // Extra processing inside a step (the time code of a name, a message)
                    // lets events run but never advances the count.
                    now += stepMs;
                    ws.host.processEvents();
                }
                EXPECT_EQ(ws.progress_count, total);  // the count is the number of images done
            }
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(ends, 0);
        }
    }
}

TEST(ProgressProtocol, StopEndsTheOperationAtItsNextTest)
{
    QTemporaryDir dir;
    Workspace ws;
    auto windows = createWindows(ws, {dir.path() + "/veltran.ini", {}});
    TForm7* form = windows->form7;
    std::int64_t now = 0;
    form->Timer1.clock = [&] { return now; };

    int done = 0;
    {
        ProgressRun run(ws, "Averaging", 10);
        for (int i = 0; i < 10; ++i) {
            now += 1200;
            ++done;
            if (i == 2) form->PnStop->click();  // the user presses Stop while step 3 runs
            if (!run.step()) break;
        }
        EXPECT_TRUE(ws.stop_requested);
    }
    EXPECT_EQ(done, 3);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Timer1.enabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The next operation starts clean.
    ProgressRun next(ws, "Stacking", 2);
    EXPECT_FALSE(ws.stop_requested);
}

TEST_F(ProgressFixture, CompletionSignalOnceAfterARunWhenBeepWhenDoneIsTicked)
{
    form.CBBeepwhendone->click();
    EXPECT_TRUE(ws.beep_when_done);
    EXPECT_EQ(count("signal"), 1);  // ticking it plays the signal once at once

    begin(3);
    tick();
    form.Ready();
    EXPECT_EQ(count("signal"), 2);
    form.Ready();  // the timer is off now: nothing more
    EXPECT_EQ(count("signal"), 2);

    form.CBBeepwhendone->click();
    EXPECT_FALSE(ws.beep_when_done);
    begin(3);
    form.Ready();
    EXPECT_EQ(count("signal"), 2);
}

TEST_F(ProgressFixture, ReadyWithoutStartOnlyHidesAndResets)
{
    ws.beep_when_done = true;
    form.Ready();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.LaCount->text(), "0");
    EXPECT_TRUE(events.empty());
}

TEST_F(ProgressFixture, ClosingByTheTitleBarRunsReady)
{
    ws.beep_when_done = true;
    begin(3);
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_EQ(count("signal"), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressFixture, ExitEndsTheProgramAtOnce)
{
    begin(3);
    form.PaQuit->click();
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_EQ(events, std::vector<std::string>{"end"});  // no question, no sound
}

}  // namespace
