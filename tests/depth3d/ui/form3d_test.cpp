// The 3D dialog: its controls' rules and a run started with Go on a small stack, checked by
// the files written, the list entries and the angle fields afterwards.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

#include "depth3d/ui/form3d.h"
#include "engine/workspace.h"
#include "support/pictures.h"
#include "support/scripted_dialogs.h"

using namespace veltran;

namespace {

// Runs the 3D dialog on its own. It is built on the fixture's workspace, and a Form3dHost made of
// two lambdas stands in for the main list, so a test sees what a run adds through inserted and
// list. Members are constructed in declaration order, so ws exists before dialog takes it.
struct DialogFixture : ::testing::Test {
    Workspace ws;
    TForm3d dialog{ws};
    veltran::testing::ScriptedMessages messages;
    QTemporaryDir folder;
    std::vector<std::string> list{"[X] a.jpg", "[X] b.jpg"};
    std::vector<std::string> inserted;

    void SetUp() override
    {
        // entries hands the dialog a copy of list on each call. list_insert ignores its index,
        // puts the entry first as the newest and records it in inserted.
        Form3dHost host;
        host.entries = [this] { return list; };
        host.hooks.list_insert = [this](int, const std::string& entry) {
            inserted.push_back(entry);
            list.insert(list.begin(), entry);
        };
        // The lambdas capture this. That pointer stays valid because the dialog is a member and is
        // destroyed together with the fixture.
        dialog.setHost(std::move(host));
    }

    // Builds a 40 × 30 stack straight into the workspace. The result picture comes from a
    // fixed-seed generator, so every run sees the same pixels, and the trailing slash lets the run
    // join folder and file name.
    void makeStack()
    {
        ws.current_folder = folder.path().toStdString() + "/";
        ws.output_format = ".bmp";
        std::mt19937 rng(3);
        ws.bmp_result = Image(40, 30);
        ws.bmp_depthindex = Image(40, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                ws.bmp_result.setPixel(x, y, {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())});
                ws.bmp_depthindex.setPixel(x, y, {50, 0, std::uint8_t(x * 6)});
            }
        ws.bmp_background = veltran::testing::filled(40, 30, {1, 1, 1});
        // Both flags must be set, or Go stops with the missing-stack message checked further down.
        ws.result_ready = ws.depthmap_ready = true;
        ws.stacked_count = 2;
    }
};

}  // namespace

TEST_F(DialogFixture, StartsWithTheDefaultsAndLaterFeaturesDisabled)
{
    EXPECT_EQ(dialog.windowTitle(), "VELTRAN 3D display");
    EXPECT_TRUE(dialog.RBrotation->isChecked());
    EXPECT_EQ(dialog.Edzf->text(), "40");
    EXPECT_EQ(dialog.Edseam->text(), "1");
    EXPECT_EQ(dialog.Edperspect->text(), "0");
    EXPECT_EQ(dialog.Edstep->text(), "1");
    EXPECT_EQ(dialog.Edrepeats->text(), "6");
    EXPECT_TRUE(dialog.RBy->isChecked());
    EXPECT_TRUE(dialog.CB2images->isChecked());
    EXPECT_EQ(dialog.EdAspect->text(), "3");
    EXPECT_TRUE(dialog.RBCyanred->isChecked());
    EXPECT_TRUE(dialog.CbAverage->isChecked());
    EXPECT_TRUE(dialog.BGBottom->isChecked());
    // The default background is the mid grey 0xC0C0C0.
    EXPECT_EQ(dialog.backgroundColour(), 0xC0C0C0u);
    EXPECT_EQ(dialog.BnGo3D->toolTip(), "Start 3D-projection");
    EXPECT_TRUE(dialog.RBSkeleton->isEnabled());
    EXPECT_TRUE(dialog.cbshadow->isEnabled());
    EXPECT_TRUE(dialog.RBrocking->isEnabled());
    EXPECT_TRUE(dialog.GBSkeleton->isHidden());
    EXPECT_TRUE(dialog.Edstep->isHidden());
    EXPECT_TRUE(dialog.CBOnTop->isHidden());
    EXPECT_TRUE(dialog.PNbg->isHidden());
}

TEST_F(DialogFixture, ControlsFollowEachOther)
{
    // Unticking the two-image box hides the aspect field, the 3D panel and the shift field
    // together; ticking it again brings the panel back.
    dialog.CB2images->setChecked(false);
    EXPECT_TRUE(dialog.EdAspect->isHidden());
    EXPECT_TRUE(dialog.panel3d->isHidden());
    EXPECT_TRUE(dialog.EdRLshift->isHidden());
    dialog.CB2images->setChecked(true);
    EXPECT_FALSE(dialog.panel3d->isHidden());

    // The on-top box is shown for the RL layout, and ticking interlaced ticks on top as well.
    dialog.RBRL->setChecked(true);
    EXPECT_FALSE(dialog.CBOnTop->isHidden());
    dialog.CBInterlaced->setChecked(true);
    EXPECT_TRUE(dialog.CBOnTop->isChecked());
    dialog.RBRLR->setChecked(true);  // another layout takes both back
    EXPECT_FALSE(dialog.CBInterlaced->isChecked());
    EXPECT_FALSE(dialog.CBOnTop->isChecked());
    EXPECT_TRUE(dialog.CBInterlaced->isHidden());

    // The own-colour box shows the colour panel PNbg and hides PBmid.
    dialog.CBCol->setChecked(true);
    EXPECT_FALSE(dialog.PNbg->isHidden());
    EXPECT_TRUE(dialog.PBmid->isHidden());
    // One left-button release at (2, 2) is sent to both colour panels; the panels act on the
    // release alone.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.PNBlack, &click);
    EXPECT_EQ(dialog.backgroundColour(), 0u);
    // The colour dialog is replaced by one that answers (10, 20, 30) without opening. The old
    // handler is put back afterwards, so later code gets the normal one.
    const auto old = toolkit::setColourDialogHandler([](const QColor&) { return QColor(10, 20, 30); });
    QApplication::sendEvent(dialog.PNbg, &click);
    toolkit::setColourDialogHandler(old);
    // The colour keeps red in the low byte: 10 + 20 × 256 + 30 × 65536 = 1971210.
    EXPECT_EQ(dialog.backgroundColour(), 10u | 20u << 8 | 30u << 16);
    EXPECT_EQ(dialog.settings().background_colour, dialog.backgroundColour());

    // A repeat count ticks the step box and shows the step field only when its low 16 bits are not
    // 0; text that is not a number leaves the box unticked.
    dialog.Edrepeats->setText("4");
    EXPECT_TRUE(dialog.CBStep->isChecked());
    EXPECT_FALSE(dialog.Edstep->isHidden());
    dialog.Edrepeats->setText("65536");  // 0 on its low 16 bits
    EXPECT_FALSE(dialog.CBStep->isChecked());
    dialog.Edrepeats->setText("x");
    EXPECT_FALSE(dialog.CBStep->isChecked());

    // On leaving the field, a comma becomes a point and text that is not a number becomes 0.
    dialog.Edx->setText("2,5");
    emit dialog.Edx->editingFinished();
    EXPECT_EQ(dialog.Edx->text(), "2.5");
    dialog.Edx->setText("east");
    emit dialog.Edx->editingFinished();
    EXPECT_EQ(dialog.Edx->text(), "0");
}

TEST_F(DialogFixture, GoWithoutAStackSaysSoAndWritesNothing)
{
    dialog.BnGo3D->click();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text, "Stacked image and/or depth map not defined");
    EXPECT_TRUE(inserted.empty());
}

TEST_F(DialogFixture, GoWritesTheLayoutAndAStepwiseSeries)
{
    makeStack();
    dialog.RBLR->setChecked(true);
    // The file name keeps y370 as typed, while afterwards the field shows 010: 370 − 360, written
    // with three digits.
    dialog.Edy->setText("370");
    dialog.BnGo3D->click();
    ASSERT_TRUE(messages.asked.empty()) << messages.asked[0].text.toStdString();
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0], "[_] vnLR_zax40_pd1_vie3_x0_y370_z0.bmp");
    EXPECT_TRUE(QFile::exists(folder.filePath("vnLR_zax40_pd1_vie3_x0_y370_z0.bmp")));
    EXPECT_EQ(dialog.Edy->text(), "010");  // normalised by the run

    inserted.clear();
    dialog.CB2images->setChecked(false);
    // The repeat count ticks the step box, so this is a stepwise mono run of three rounds (repeats
    // plus one), numbered 000 to 002. y goes 10, 11.5 and 13 in steps of 1.5, with the 010 left by
    // the first run read as 10.
    dialog.Edrepeats->setText("2");
    dialog.Edstep->setText("1.5");
    dialog.BnGo3D->click();
    ASSERT_EQ(inserted.size(), 3u);
    EXPECT_EQ(inserted[0], "[_] vnzax40_pd1_vie3_000_x0_y10_z0.bmp");
    EXPECT_EQ(inserted[2], "[_] vnzax40_pd1_vie3_002_x0_y13_z0.bmp");
    EXPECT_EQ(dialog.Edy->text(), "13");

    // A field that is not a number ends the run with the conversion error.
    dialog.Edseam->setText("wide");
    dialog.BnGo3D->click();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text, "'wide' is not a valid integer value");
    EXPECT_TRUE(dialog.isEnabled());
}
