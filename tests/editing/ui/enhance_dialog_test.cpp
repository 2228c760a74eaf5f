// The enhancement dialog in the program: "Enhance" tests at once, Test shows the chain's
// picture, Apply writes numbered names or asks before overwriting, and the whole-list run
// replaces the marked entries by their enhanced copies and stops when asked.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/result_window.h"
#include "app/windows.h"
#include "editing/enhance.h"
#include "editing/ui/enhance_dialog.h"
#include "editing/ui/image_window.h"
#include "engine/workspace.h"
#include "support/pictures.h"
#include "support/scripted_dialogs.h"

using namespace veltran;

namespace {

Image ramp(int w, int h)
{
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, {std::uint8_t(x * 3), std::uint8_t(y * 5), std::uint8_t(x + y)});
    return img;
}

class EnhanceDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows = createWindows(ws, {settings.path() + "/veltran.ini", {}});
        ws.current_folder = folder.path().toStdString() + "/";
        ws.output_format = ".bmp";
        windows->form1->imageList().clear();
    }
    QTemporaryDir settings, folder;
    Workspace ws;
    std::unique_ptr<Windows> windows;
    veltran::testing::ScriptedMessages messages;
};

}  // namespace

TEST_F(EnhanceDialogTest, EnhanceTestsAndApplyWritesNumberedNames)
{
    TForm3* f3 = windows->form3;
    TFormparam* d = windows->formparam;
    f3->showPicture(ramp(60, 40));
    ws.loaded_file_name = "photo.bmp";
    EXPECT_TRUE(f3->action("Enhanceimage1")->isEnabled());
    f3->action("Enhanceimage1")->trigger();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Edgamma->text(), "1.1");  // the decimal point put right
    const Image tested = enhancechain(ramp(60, 40), EnhanceSettings{}, false, ws.image_zoom).picture;
    EXPECT_EQ(ws.bmp_scratch, tested);
    EXPECT_EQ(windows->form4->picture(), tested);
    EXPECT_EQ(windows->form4->windowTitle(), "VELTRAN: Test  E n h a n c e m e n t");

    d->CBnegativ->setChecked(true);
    d->BnTestClick();
    d->BnApply->click();
    EXPECT_TRUE(QFile::exists(folder.filePath("vnenh-01.bmp")));
    Image negative = tested;
    veltran::negative(negative);
    EXPECT_EQ(decodePictureFile(folder.filePath("vnenh-01.bmp").toStdString()), negative);
    EXPECT_EQ(windows->form1->imageList().entry(0), "[_] vnenh-01.bmp");
    EXPECT_EQ(windows->form4->windowTitle(), "VELTRAN Result:vnenh-01.bmp");

    // A generated file asks; No takes the next numbered name, Cancel saves nothing.
    ws.loaded_file_name = "vnenh-01.bmp";
    messages.answers = {toolkit::Answer::No, toolkit::Answer::Cancel};
    d->BnApply->click();
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text, "Overwrite vnenh-01.bmp?");
    EXPECT_TRUE(QFile::exists(folder.filePath("vnenh-02.bmp")));
    d->BnApply->click();
    EXPECT_EQ(messages.asked.size(), 2u);
    EXPECT_FALSE(QFile::exists(folder.filePath("vnenh-03.bmp")));

    // A box of a ticked step that holds no number ends Test with the conversion error.
    d->Edbright->setText("x");
    d->CBbright->setChecked(true);
    d->BnTest->click();
    EXPECT_EQ(messages.asked.back().text, "'x' is not a valid integer value");
}

TEST_F(EnhanceDialogTest, AllMarkedImagesAreReplacedByTheirEnhancedCopies)
{
    ImageList& list = windows->form1->imageList();
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        writeFileAtomically(ws.current_folder + name, encodeBmp(ramp(30, 20)));
        list.appendMarked(name);
    }
    list.setMark(1, false);
    TFormparam* d = windows->formparam;
    d->CBAll->setChecked(true);
    d->BnApply->click();
    EXPECT_EQ(list.entries(), (QStringList{"[X] enha.bmp", "[_] b.bmp", "[X] enhc.bmp"}));
    EXPECT_FALSE(d->CBAll->isChecked());
    EXPECT_EQ(decodePictureFile(ws.current_folder + "enhc.bmp"),
              enhancechain(ramp(30, 20), d->settings(), false, ws.image_zoom).picture);

    // Frames of another size are refused before anything is written.
    writeFileAtomically(ws.current_folder + "d.bmp", encodeBmp(ramp(31, 20)));
    list.appendMarked("d.bmp");
    d->CBAll->setChecked(true);
    d->BnApply->click();
    EXPECT_EQ(messages.asked.back().text, "d.bmp is 31 × 20 but the first frame is 30 × 20.");
    EXPECT_FALSE(QFile::exists(folder.filePath("enhenha.bmp")));
}
