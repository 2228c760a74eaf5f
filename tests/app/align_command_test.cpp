// "Auto-align positions && resize" in the desktop program: a drifting series of JPEG files in a
// folder is aligned into "xy" files that replace their entries, the Options items decide what
// is corrected, and the stacking panel's "Align" runs the same alignment.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/align_command.h"
#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/imagefiles.h"
#include "app/progress_window.h"
#include "app/result_window.h"
#include "app/stacking_panel.h"
#include "app/windows.h"
#include "engine/align_support.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

// Each test gets its own Workspace, windows built from a settings file in a fresh temporary
// folder, and a photo folder; every message shown during the test is recorded as text instead of
// appearing as a dialog.
class AlignCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows = createWindows(ws, {settings.path() + "/veltran.ini", {}});
        // The folder ends in "/" because file names are appended directly to it, as in folder +
        // "d1.jpg".
        folder = photos.path().toStdString() + "/";
        // Answering Ok keeps any message from waiting for a click; the previous handler is kept so
        // that TearDown can put it back.
        oldMessages = toolkit::setMessageHandler([this](const toolkit::Message& m) {
            messages.push_back(m.text);
            return toolkit::Answer::Ok;
        });
    }
    void TearDown() override { toolkit::setMessageHandler(oldMessages); }

    ImageList& list() { return windows->form1->imageList(); }
    QStringList entries() const { return windows->form1->imageList().entries(); }
    void trigger(const char* name) { windows->form1->action(name)->trigger(); }

    // Frames "d1.jpg" … written into the folder and listed, all marked; the camera moves from
    // frame to frame by `step`.
    void writeSeries(int frames, const CameraPose& step)
    {
        // The list is cleared so that a second call in one test lists only the new frames; files
        // of the same names are overwritten, so the new series starts unaligned again rather than
        // from earlier "xy" copies.
        list().clear();
        ws.current_folder = folder;
        // Frame 1 is rendered at the default pose, and each later frame one step further on. For
        // example, with {2.5, -1.5, 1.003, 0} frame 3 is moved by (5, -3) and scaled by 1.003².
        CameraPose pose;
        for (int i = 0; i < frames; ++i) {
            const std::string name = "d" + std::to_string(i + 1) + ".jpg";
            writeFileAtomically(folder + name, encodeJpeg(renderFrame(320, 240, pose), JpegSettings{95}));
            list().appendMarked(QString::fromStdString(name));
            pose.shiftX += step.shiftX;
            pose.shiftY += step.shiftY;
            // The scale compounds by multiplication, while the shifts and the angle add up.
            pose.zoom *= step.zoom;
            pose.angle += step.angle;
        }
    }
    Image read(const QString& entry)
    {
        // The picture is read through the program's own loader, which is given only the file name
        // part of the list entry.
        loadimage(ws, listrules::fileName(entry).toStdString());
        // The Image is returned by value, so the picture survives the next read that overwrites
        // bmp_load.
        return ws.bmp_load;
    }
    // The largest misfit of neighbouring entries' pictures.
    double worstMisfit()
    {
        const QStringList e = entries();
        double worst = 0;
        // n entries give n-1 neighbouring pairs, so five frames give four comparisons; every entry
        // must be a readable picture, which is why the text entry is removed before this is
        // called.
        for (int i = 0; i + 1 < e.size(); ++i) worst = std::max(worst, cornerMisfit(read(e[i]), read(e[i + 1])));
        return worst;
    }

    QTemporaryDir settings, photos;
    std::string folder;
    // Members are destroyed in reverse order, so windows goes before the ws it was created with.
    Workspace ws;
    std::unique_ptr<Windows> windows;
    std::vector<QString> messages;
    toolkit::MessageHandler oldMessages;
};

}  // namespace

TEST_F(AlignCommandTest, AlignedCopiesReplaceTheirEntriesAndLineUp)
{
    // Five frames drift by (2.5, -1.5) and grow by 0.3% from one frame to the next, with no turn.
    writeSeries(5, {2.5, -1.5, 1.003, 0.0});
    // The entry is added straight to the widget with the unmarked "[_]" prefix, so the command
    // should pass it over.
    list().widget()->addItem("[_] notes.txt");  // unmarked: passed over
    // This is measured first, so that the test shows the series really drifts.
    const double before = worstMisfit();
    const AlignOutcome out = Autoadjustxypositions1Click(ws, list(), *windows->form4);
    EXPECT_TRUE(out.ran);
    // Each marked entry is replaced in place by its "xy" copy and stays marked, while the unmarked
    // entry keeps its place at the end.
    EXPECT_EQ(entries(), (QStringList{"[X] xyd1.jpg", "[X] xyd2.jpg", "[X] xyd3.jpg", "[X] xyd4.jpg", "[X] xyd5.jpg",
                                      "[_] notes.txt"}));
    // The aligned copies are written beside the sources, and the sources remain.
    for (const char* name : {"xyd1.jpg", "xyd3.jpg", "xyd5.jpg", "d1.jpg"}) EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + name))) << name;
    EXPECT_EQ(windows->form4->windowTitle(), "Alignment done.");
    EXPECT_FALSE(windows->form7->isVisible());
    // The title counts 5 marked and 1 unmarked entries.
    EXPECT_EQ(windows->form1->GBFiles->title().left(22), "5/1 [X]/[_] files in: ");
    EXPECT_TRUE(messages.empty());
    // Index 5 is notes.txt; worstMisfit would otherwise try to read it as a picture.
    list().widget()->takeItem(5);
    EXPECT_GT(before, 3.0);
    EXPECT_LE(worstMisfit(), 3.0);  // searched at half size: about a search pixel of two
}

TEST_F(AlignCommandTest, TheOptionsDecideWhatIsCorrected)
{
    // A series that only grows: with "[Resize during alignment]= Off" nothing lines it up.
    writeSeries(3, {0.0, 0.0, 1.02, 0.0});
    // "No1" turns resizing off, as the item's new text shows.
    trigger("No1");
    EXPECT_EQ(windows->form1->action("Autoadjustxypositions1")->text(), "Auto-align positions (resize= Off)");
    Autoadjustxypositions1Click(ws, list(), *windows->form4);
    EXPECT_GT(worstMisfit(), 3.0);
    // The series is rewritten before each further run, so every run aligns fresh frames.
    writeSeries(3, {0.0, 0.0, 1.02, 0.0});
    trigger("Yes1");
    EXPECT_EQ(windows->form1->action("Autoadjustxypositions1")->text(), "Auto-align positions && resize");
    Autoadjustxypositions1Click(ws, list(), *windows->form4);
    EXPECT_LE(worstMisfit(), 3.0);

    // A series that turns by 2° a frame lines up only with "[Correct rotation w/ alignment]= On".
    writeSeries(3, {0.0, 0.0, 1.0, 2.0});
    Autoadjustxypositions1Click(ws, list(), *windows->form4);
    EXPECT_GT(worstMisfit(), 3.0);
    writeSeries(3, {0.0, 0.0, 1.0, 2.0});
    trigger("RotationOn");
    // The item named ...Off1 shows "On": its text follows the option, not its name.
    EXPECT_EQ(windows->form1->action("CheckrotationwalignmentOff1")->text(), "[Correct rotation w/ alignment]= On");
    Autoadjustxypositions1Click(ws, list(), *windows->form4);
    EXPECT_LE(worstMisfit(), 3.0);
}

TEST_F(AlignCommandTest, AnUnreadableMiddleFrameChangesNothing)
{
    writeSeries(3, {1.0, 0.0, 1.0, 0.0});
    // Three bytes that are no JPEG make d2, the middle of three frames, unreadable.
    writeFileAtomically(folder + "d2.jpg", Bytes{'n', 'o', 't'});
    const QStringList before = entries();
    EXPECT_FALSE(toolkit::runCommand([&] { Autoadjustxypositions1Click(ws, list(), *windows->form4); }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages.front().startsWith("d2.jpg cannot be read")) << messages.front().toStdString();
    EXPECT_TRUE(messages.front().endsWith("It is the middle frame the series is aligned to, so nothing was aligned."));
    // Nothing is changed: the entries, the folder (no xyd1.jpg) and form7, which is not left
    // showing.
    EXPECT_EQ(entries(), before);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "xyd1.jpg")));
    EXPECT_FALSE(windows->form7->isVisible());
}

TEST_F(AlignCommandTest, FilesThatCannotBeAlignedAreNamedAtTheEnd)
{
    writeSeries(3, {1.0, 0.0, 1.0, 0.0});
    // This time the last frame is the unreadable one, so the first two are still aligned to the
    // middle frame.
    writeFileAtomically(folder + "d3.jpg", Bytes{'n', 'o', 't'});
    Autoadjustxypositions1Click(ws, list(), *windows->form4);
    // The failed frame keeps its original entry and mark, and its reason is given in a single
    // message after the run.
    EXPECT_EQ(entries(), (QStringList{"[X] xyd1.jpg", "[X] xyd2.jpg", "[X] d3.jpg"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front(), "d3.jpg was not aligned (it cannot be read: the file is not a JPEG picture) and keeps its entry.");
}

TEST_F(AlignCommandTest, StackingPanelAlignsInTheRun)
{
    writeSeries(3, {2.0, 1.0, 1.003, 0.0});
    QGroupBox frame;
    StackingPanel panel(ws, &frame);
    // stack_prepared is set before each click to show that changing an alignment control clears
    // it.
    ws.stack_prepared = true;
    panel.CBalign->click();
    EXPECT_TRUE(ws.stacking.align);
    EXPECT_FALSE(ws.stack_prepared);
    // The 1x/2x choice appears once alignment is switched on.
    EXPECT_FALSE(panel.RB1x->isHidden());
    ws.stack_prepared = true;
    panel.RB2x->click();
    EXPECT_TRUE(ws.stacking.align_2x);
    EXPECT_FALSE(ws.stack_prepared);

    // These hooks are the panel's only way to read and change the image list; inserting and
    // replacing go straight to the widget.
    StackingPanelHost host;
    host.entries = [this] { return entries(); };
    host.insertEntry = [this](int position, const QString& entry) { list().widget()->insertItem(position, entry); };
    host.replaceEntry = [this](int index, const QString& entry) { list().widget()->item(index)->setText(entry); };
    panel.setHost(host);
    // The panel is given the three marked frames directly, because the header notes that this
    // count is kept in step and never recounted.
    ws.marked_count = 3;
    panel.BnGoStackClick();
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    const QStringList e = entries();
    ASSERT_EQ(e.size(), 4);
    // The result is inserted unmarked at the top under the default "vn" prefix and ends in
    // "_al2.jpg".
    EXPECT_TRUE(e[0].startsWith("[_] vn") && e[0].endsWith("_al2.jpg")) << e[0].toStdString();
    // The run also replaces the frames' entries with their aligned "xy" copies, as the menu
    // command does.
    EXPECT_EQ(e.mid(1), (QStringList{"[X] xyd1.jpg", "[X] xyd2.jpg", "[X] xyd3.jpg"}));
}
