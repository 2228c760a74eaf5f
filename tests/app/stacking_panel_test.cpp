// The stacking panel: its controls' rules, the result name they lead to, and a run started with
// Go on a small series in a temporary folder.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/stacking_panel.h"
#include "engine/sample_series.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"

using namespace veltran;

namespace {

// The panel is built on ws inside frame, so frame is declared before it. Members are destroyed in
// reverse order, so the panel is gone before its parent group box. Messages are collected as text
// and answered Ok instead of being shown.
struct PanelFixture : ::testing::Test {
    Workspace ws;
    QGroupBox frame{"Set stacking parameters "};
    StackingPanel panel{ws, &frame};
    std::vector<QString> messages;
    toolkit::MessageHandler oldMessages;

    void SetUp() override
    {
        // setMessageHandler returns the handler it replaces, and TearDown puts that handler back
        // for later tests.
        oldMessages = toolkit::setMessageHandler([this](const toolkit::Message& m) {
            messages.push_back(m.text);
            return toolkit::Answer::Ok;
        });
    }
    void TearDown() override { toolkit::setMessageHandler(oldMessages); }
};

}  // namespace

TEST_F(PanelFixture, StartsWithTheDefaults)
{
    EXPECT_EQ(panel.EdMinCont->text(), "1");
    EXPECT_EQ(panel.TrackBar1->value(), 1);
    EXPECT_EQ(panel.EdSmooth->text(), "0");
    EXPECT_TRUE(panel.RBFilter->isChecked());
    EXPECT_EQ(panel.EdWA->text(), "5");
    EXPECT_EQ(panel.TrackBarWA->value(), 5);
    EXPECT_EQ(panel.Edpref->text(), "30");
    EXPECT_EQ(panel.EdWeightedaverage->text(), "0");
    EXPECT_TRUE(panel.RB1x->isChecked());
    EXPECT_TRUE(panel.CBalign->isEnabled());
    EXPECT_FALSE(panel.CBalign->isChecked());
    EXPECT_TRUE(panel.RB1x->isHidden());  // shown while "Align " is checked
    EXPECT_TRUE(panel.Label2->isHidden());      // patches need noise suppression above 1
    EXPECT_TRUE(panel.EdWA->isHidden());
    EXPECT_TRUE(panel.Edpref->isHidden());
    EXPECT_EQ(panel.TrackBar1->toolTip(), "average low-contrast pixels");
    EXPECT_EQ(panel.BnGoStack->toolTip(), "Start stacking procedure");
    // The workspace noise setting mirrors the text of EdMinCont, which is "1" from the start.
    EXPECT_EQ(ws.stacking.noise, "1");
}

TEST_F(PanelFixture, ControlsFollowEachOther)
{
    ws.stacking.test4 = true;
    panel.refresh();
    // Typing a number moves the slider, and Label2 shows once noise is above 1.
    panel.EdMinCont->setText("5");
    EXPECT_EQ(panel.TrackBar1->value(), 5);
    EXPECT_FALSE(panel.Label2->isHidden());
    EXPECT_FALSE(panel.CBtest4->isChecked());  // any change of a setting ends the test mode
    panel.EdMinCont->setText("40");
    EXPECT_EQ(panel.TrackBar1->value(), 30);
    EXPECT_EQ(panel.EdMinCont->text(), "40");  // position 30 is not written back
    // A slider move writes its number back into the text and the workspace: 0 hides Label2 again
    // and sets noise to "0".
    panel.TrackBar1->setValue(0);
    EXPECT_EQ(panel.EdMinCont->text(), "0");
    EXPECT_TRUE(panel.Label2->isHidden());
    EXPECT_EQ(ws.stacking.noise, "0");

    // The slider stops at 9 and writes "9", but the handler then rewrites its own number.
    panel.EdSmooth->setText("15");
    EXPECT_EQ(panel.TBsmooth->value(), 9);
    EXPECT_EQ(panel.EdSmooth->text(), "15");
    // Leading zeros are dropped when the handler rewrites the number.
    panel.EdSmooth->setText("07");
    EXPECT_EQ(panel.EdSmooth->text(), "7");
    // The smoothing slider accepts negative positions, and both the text and the patches setting
    // follow it.
    panel.TBsmooth->setValue(-4);
    EXPECT_EQ(panel.EdSmooth->text(), "-4");
    EXPECT_EQ(ws.stacking.patches, "-4");

    panel.RBFilter->click();
    EXPECT_FALSE(ws.stacking.smart_filter);
    EXPECT_FALSE(panel.EdWA->isHidden());
    // Unlike EdMinCont, EdWA is rewritten to the slider's stop, so 20 becomes 13 in the slider,
    // the text and filter_setting.
    panel.EdWA->setText("20");
    EXPECT_EQ(panel.TrackBarWA->value(), 13);
    EXPECT_EQ(panel.EdWA->text(), "13");
    EXPECT_EQ(ws.stacking.filter_setting, 13);
    panel.EdWA->setText("0");  // not above "0": ignored
    EXPECT_EQ(ws.stacking.filter_setting, 13);

    ws.stack_prepared = true;
    // Changing a preference discards a prepared stack and shows Edpref.
    panel.Cbhigh->click();
    EXPECT_FALSE(ws.stack_prepared);
    EXPECT_FALSE(panel.Edpref->isHidden());
    // High and low preference exclude each other, and with neither ticked Edpref is hidden.
    panel.Cblow->click();
    EXPECT_FALSE(panel.Cbhigh->isChecked());
    EXPECT_TRUE(ws.stacking.prefer_low && !ws.stacking.prefer_high);
    panel.Cblow->click();
    EXPECT_TRUE(panel.Edpref->isHidden());
    panel.Edpref->setText("055");
    EXPECT_EQ(panel.Edpref->text(), "55");
    EXPECT_EQ(panel.TrackBarPref->value(), 55);

    panel.CbAutosave->click();
    EXPECT_TRUE(ws.auto_save_depthmap);

    // During a subfolder batch the test mode stays.
    ws.batch_running = true;
    // While batch_running is set, a change of setting leaves CBtest4 ticked. No message came up
    // during the whole test.
    panel.CBtest4->setChecked(true);
    panel.EdMinCont->setText("2");
    EXPECT_TRUE(panel.CBtest4->isChecked());
    EXPECT_TRUE(messages.empty());
}

TEST_F(PanelFixture, NumbersThatAreNoNumbersAreReported)
{
    panel.Cbhigh->click();
    // A text that is not a number and a weighted average above 100 each give one message, in that
    // order.
    panel.Edpref->setText("3x");
    panel.EdWeightedaverage->setText("120");
    EXPECT_EQ(messages, (std::vector<QString>{"'3x' is not a valid integer value",
                                              "The weighted average must lie between 0 and 100 %."}));
    panel.EdMinCont->setText("-1");  // compares below "0": not read
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(PanelFixture, TheExampleSettingsGiveTheExampleName)
{
    // Each setting adds one part to the name. Noise 1 gives _sup1, smoothing -2 gives _pa-2, high
    // preference 30 gives _Hi30 and filter 7 gives _fil7. The darkest background gives _bgdark, a
    // weighted average of 20 gives _wav20 and alignment 1x gives _al1. The format ends the name.
    panel.EdMinCont->setText("1");
    panel.TBsmooth->setValue(-2);
    panel.RBFilter->click();
    panel.TrackBarWA->setValue(7);
    panel.Cbhigh->click();
    panel.TrackBarPref->setValue(30);
    panel.EdWeightedaverage->setText("20");
    panel.CBalign->setChecked(true);  // alignment 1x
    ws.background_mode = BackgroundMode::Darkest;
    EXPECT_EQ(stacksuffix(ws.stacking, ws.background_mode, ".jpg"), "_sup1_pa-2_Hi30_fil7_bgdark_wav20_al1.jpg");
}

TEST_F(PanelFixture, GoStacksTheListAndReportsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ws.current_folder = dir.path().toStdString() + "/";
    ws.output_format = ".png";
    SampleSeriesSettings set;
    set.width = 64;
    set.height = 48;
    set.frames = 3;
    const SampleScene scene = rendersamplescene(set);
    // There are three readable frames plus a fourth marked entry with no file, and marked_count
    // matches the four marked entries.
    QStringList entries;
    for (int i = 0; i < 3; ++i) {
        writeFileAtomically(ws.current_folder + sampleframename(i), encodePng(sampleframe(scene, i)));
        entries << "[X] " + QString::fromStdString(sampleframename(i));
    }
    entries << "[X] missing.jpg";
    ws.marked_count = 4;

    std::vector<QString> captions;
    int pictures = 0, finished = 0;
    bool disabledDuringRun = false;
    // The host callbacks stand in for the main window. The panel reads the list through entries,
    // adds result rows with insertEntry, and reports the picture, caption and outcome. From the
    // picture callback the test records whether Go was disabled during the run.
    StackingPanelHost host;
    host.entries = [&] { return entries; };
    host.insertEntry = [&](int position, const QString& entry) { entries.insert(position, entry); };
    host.showResult = [&](const Image&) {
        ++pictures;
        disabledDuringRun = disabledDuringRun || !panel.BnGoStack->isEnabled();
    };
    host.resultCaption = [&](const QString& c) { captions.push_back(c); };
    host.runFinished = [&](const StackOutcome& out) { finished += out.ran; };
    panel.setHost(host);
    // With autosave ticked, a depth map entry joins the result, and noise 2 makes the suffix
    // _sup2.
    panel.CbAutosave->click();
    panel.EdMinCont->setText("2");

    panel.BnGoStack->click();
    // Both new entries go to the top, unmarked, with the result before the map.
    EXPECT_EQ(entries.mid(0, 2), (QStringList{"[_] vnstkd_sup2.png", "[_] vnmap_sup2.png"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("vnstkd_sup2.png")));
    EXPECT_EQ(captions.back(), "VELTRAN: R e s u l t  vnstkd_sup2.png");
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(disabledDuringRun);
    EXPECT_TRUE(panel.BnGoStack->isEnabled());
    // The missing file is reported once and left out, and the run still finishes with the other
    // three.
    EXPECT_EQ(messages, (std::vector<QString>{"missing.jpg could not be read (the file cannot be opened) and was left out of the stack."}));
    EXPECT_TRUE(ws.result_ready);
}
