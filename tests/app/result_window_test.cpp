// The result window: menu, zoom steps and fit, flip view, synopsis, copying, the clicks on its
// picture, the 3D view item, and the partial repaint of its picture control.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/result_view.h"
#include "app/result_window.h"
#include "app/windows.h"
#include "editing/ui/image_window.h"
#include "engine/workspace.h"
#include "toolkit/platform.h"
#include "support/pictures.h"

using namespace veltran;

namespace {

using veltran::testing::filled;

// Image::Bgr lists blue, green, red, so this is a red of 200. The result and the depth map get
// different colours so that a flip can be told apart by comparing pictures.
const Image::Bgr kRed{0, 0, 200};
const Image::Bgr kBlue{200, 0, 0};

// Each test gets a fresh workspace and a fresh set of windows, and form points at the result
// window among them.
struct ResultWindowTest : ::testing::Test {
    QTemporaryDir dir;
    Workspace ws;
    std::unique_ptr<Windows> windows;
    TForm4* form = nullptr;

    void SetUp() override
    {
        // The settings file lies in the temporary folder, so no test reads or writes a settings
        // file outside it.
        windows = createWindows(ws, {dir.path() + "/veltran.ini", {}});
        form = windows->form4;
    }

    // Gives the window the outer size w × h.
    void setOuterSize(int w, int h)
    {
        QApplication::processEvents();  // the first activation places the window first
        // resize() sets the inner size, so the frame's extra width and height are taken off first.
        // For example, with 8 × 30 of frame, an outer 1000 × 800 becomes resize(992, 770).
        const QSize frameExtra = form->frameGeometry().size() - form->geometry().size();
        form->resize(w - frameExtra.width(), h - frameExtra.height());
        QApplication::processEvents();
        // An ASSERT inside a void helper only returns from the helper, but gtest still marks the
        // test as failed.
        ASSERT_EQ(form->frameGeometry().size(), QSize(w, h));
    }
    void click(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A release no longer holds its button, so the buttons state is empty. A press or
        // double-click holds the button it reports.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // The global position is mapped from the target, so handlers that read either position see
        // the same point.
        QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, modifiers);
        // sendEvent delivers the event at once, so the caller can check its effects on the next
        // line.
        QApplication::sendEvent(target, &e);
    }
    // A stacking run's leftovers: a result, its depth map, and the result shown.
    void stacked(int w = 4, int h = 4)
    {
        // The result and the depth map have the same size but different colours, so a flip shows
        // as which one form->picture() equals.
        ws.bmp_result = filled(w, h, kRed);
        ws.bmp_depthmap = filled(w, h, kBlue);
        form->showPicture(ws.bmp_result);
        // The flip item is given the caption and state it has after a stacking run, so its toggle
        // works from the result side.
        form->Showcomposition1->setText("[&Flip view=] Result");
        form->Showcomposition1->setEnabled(true);
    }
};

TEST_F(ResultWindowTest, MenuAtStart)
{
    // The start title has spaced-out letters, unlike the "VELTRAN: Result" title that a flip sets.
    EXPECT_EQ(form->windowTitle(), "VELTRAN  -  R e s u l t");
    const std::vector<std::pair<QAction*, const char*>> captions = {
        {form->Fullscreen1, "[Full/half screen]"},
        {form->Fittoscreen1, "[Fit to window]"},
        {form->Showfullsize1, "[ - ]"},
        {form->N1001, "100%"},
        {form->N1, "[ + ]"},
        {form->Showcomposition1, "[&Flip view=] Result"},
        {form->Synchrwimagewindow1, "[Synopsis =] OFF"},
        {form->Copy1, "Copy to image window"},
        {form->Copytoclipboard1, "Copy to clipboard"},
        {form->N3Dview1, "3D view"},
    };
    for (const auto& [action, caption] : captions) EXPECT_EQ(action->text(), caption) << caption;
    EXPECT_EQ(form->N1001->toolTip(), "Toggle 100 % <-> fit to window");
    EXPECT_EQ(form->Showcomposition1->toolTip(), "Show pixel origin");
    EXPECT_EQ(form->Image0->toolTip(), "Veltran resulting image");
    EXPECT_FALSE(form->N3Dview1->isEnabled());
    EXPECT_FALSE(form->Showcomposition1->isEnabled());
    // Nothing to copy yet.
    EXPECT_FALSE(form->Copy1->isEnabled());
    EXPECT_FALSE(form->Copytoclipboard1->isEnabled());
    EXPECT_TRUE(form->Image1->isHidden());

    form->close();
    EXPECT_TRUE(form->isVisible());  // the close request is refused
}

TEST_F(ResultWindowTest, ZoomSteps)
{
    // A 40 × 20 picture keeps the expected control sizes small enough to check by hand at each
    // zoom.
    form->showPicture(filled(40, 20, kRed));
    struct Case {
        double from;
        bool in;
        double to;
    };
    // Each case is a start zoom, a direction and the zoom expected. The starts 7, 95 and 4 lie
    // between the usual steps. Zooming out from 5 stays at 5, while zooming out from 7 goes to 2.
    for (const Case c : {Case{100, true, 125}, Case{100, false, 90}, Case{30, true, 40}, Case{30, false, 25},
                         Case{5, false, 5}, Case{7, false, 2}, Case{95, true, 105}, Case{4, true, 9}}) {
        SCOPED_TRACE(::testing::Message() << c.from << (c.in ? " +" : " -"));
        ws.result_zoom = c.from;
        form->grosskleinr();
        (c.in ? form->N1 : form->Showfullsize1)->trigger();
        EXPECT_EQ(ws.result_zoom, c.to);
        // The 100% item shows the current zoom as its caption.
        EXPECT_EQ(form->N1001->text(), QString::number(c.to) + "%");
        EXPECT_EQ(form->Fittoscreen1->text(), c.to == 100 ? "[Fit to window]" : "[Set to 100%]");
        // The control size is the picture size times the zoom, rounded. At 9% the width 3.6 gives
        // 4 and the height 1.8 gives 2. At 2% the height 0.4 gives 0.
        EXPECT_EQ(form->Image0->size(), QSize(int(std::nearbyint(40 * c.to / 100)), int(std::nearbyint(20 * c.to / 100))));
    }
}

TEST_F(ResultWindowTest, ZoomingMovesTheScrollBarsByHalfTheSizeChange)
{
    // A 2000 × 2000 picture in a 1000 × 800 window needs both scroll bars, so the position 500,
    // 600 can be reached.
    setOuterSize(1000, 800);
    form->showPicture(filled(2000, 2000, kRed));
    form->setScrollPosition({500, 600});
    ASSERT_EQ(form->scrollPosition(), QPoint(500, 600));
    form->N1->trigger();  // 100 → 125: + round(25 × 2000 × 0.005) = 250
    // 500 + 250 and 600 + 250: both bars move by the same amount because the picture is square.
    EXPECT_EQ(form->scrollPosition(), QPoint(750, 850));
    form->Showfullsize1->trigger();  // 125 → 100: − round(25 × 2500 × 0.005) = −312 (312.5, half to even)
    // 750 − 312 and 850 − 312.
    EXPECT_EQ(form->scrollPosition(), QPoint(438, 538));
}

TEST_F(ResultWindowTest, FitToWindowAndBack)
{
    setOuterSize(1000, 800);
    // Resizing bmp_result only sets its size. The fit works from the size, not the contents.
    ws.bmp_result.resize(4000, 3000);
    form->showPicture(ws.bmp_result);
    form->Fittoscreen1->trigger();
    EXPECT_EQ(ws.result_zoom, 24);  // round(97200 / 4000); 720 high fits into 730
    EXPECT_EQ(form->Fittoscreen1->text(), "[Set to 100%]");
    EXPECT_EQ(form->N1001->text(), "24%");
    // 4000 × 0.24 = 960 and 3000 × 0.24 = 720.
    EXPECT_EQ(form->Image0->size(), QSize(960, 720));
    form->Fittoscreen1->trigger();
    EXPECT_EQ(ws.result_zoom, 100);
    EXPECT_EQ(form->Fittoscreen1->text(), "[Fit to window]");

    // Too high for the width's zoom: the height decides, round((80000 − 7000) / 4000) = 18.
    ws.bmp_result.resize(1000, 4000);
    // The zoom is 100 at this point, so the toggle fits. At 18% the 4000 high picture is 720 high.
    form->Fittoscreen1->trigger();
    EXPECT_EQ(ws.result_zoom, 18);
    // From any other zoom the toggle goes to 100 first.
    ws.result_zoom = 50;
    form->Fittoscreen1->trigger();
    EXPECT_EQ(ws.result_zoom, 100);
    // Without a result the zoom stays.
    ws.bmp_result.clear();
    // An empty result gives nothing to fit, so the toggle leaves both the zoom and the caption
    // unchanged.
    form->Fittoscreen1->trigger();
    EXPECT_EQ(ws.result_zoom, 100);

    EXPECT_EQ(fitZoom(20, 60, 100, 100), 1);  // a squeezed window still gives a usable zoom
}

TEST_F(ResultWindowTest, FlipBetweenResultAndDepthMapKeepsTheScrollPositions)
{
    // The window is smaller than the 1000 × 1000 picture, so the scroll position 120, 80 can be
    // reached and kept.
    setOuterSize(600, 500);
    stacked(1000, 1000);
    form->setScrollPosition({120, 80});
    // The first flip shows the depth map. The caption, the title and the picture all follow.
    form->Showcomposition1->trigger();
    EXPECT_EQ(form->picture(), ws.bmp_depthmap);
    EXPECT_EQ(form->Showcomposition1->text(), "[&Flip view=] Depth map");
    EXPECT_EQ(form->windowTitle(), "VELTRAN: Depth map");
    EXPECT_EQ(form->scrollPosition(), QPoint(120, 80));
    form->Showcomposition1->trigger();
    EXPECT_EQ(form->picture(), ws.bmp_result);
    EXPECT_EQ(form->Showcomposition1->text(), "[&Flip view=] Result");
    EXPECT_EQ(form->windowTitle(), "VELTRAN: Result");
    EXPECT_EQ(form->scrollPosition(), QPoint(120, 80));
}

TEST_F(ResultWindowTest, FlipKeepsCloningEditsInTheResult)
{
    stacked();
    form->picture().setPixel(1, 1, {1, 2, 3});  // cloned into the picture shown
    // Tool 0 stands for any tool other than 2: the flip takes the result back unedited.
    ws.mouse_tool = 0;
    form->Showcomposition1Click();
    EXPECT_EQ(ws.bmp_result.pixel(1, 1), kRed);  // other tools: the edit is not kept
    // This flips back to the result so the next round starts from the result view.
    form->Showcomposition1Click();

    form->picture().setPixel(1, 1, {1, 2, 3});
    ws.mouse_tool = 2;
    form->Showcomposition1Click();
    // With tool 2 the flip copies the edited picture into bmp_result before it shows the depth
    // map.
    EXPECT_EQ(ws.bmp_result.pixel(1, 1), (Image::Bgr{1, 2, 3}));
    form->Showcomposition1Click();
    // Flipping back shows the kept edit, not the red result from before the edit.
    EXPECT_EQ(form->picture().pixel(1, 1), (Image::Bgr{1, 2, 3}));
}

TEST_F(ResultWindowTest, DoubleClicksFlipExceptAfterAveraging)
{
    struct Case {
        int lastOperation;
        bool image0Flips;
        bool image1Flips;
    };
    // The second picture control is shown and given a picture, so a double-click on it can be
    // tried.
    form->setImage1Visible(true);
    form->picture1() = filled(4, 4, kRed);
    form->grosskleinr();
    // Each case gives the last operation and which controls flip on a double-click. After 0 only
    // Image0 flips, after 1 and 2 both flip, and after 8 neither flips.
    for (const Case c : {Case{0, true, false}, Case{1, true, true}, Case{2, true, true}, Case{8, false, false}}) {
        SCOPED_TRACE(c.lastOperation);
        ws.last_operation = c.lastOperation;
        // stacked() puts the result back before each click, so the depth map being shown can only
        // come from that click.
        stacked();
        click(form->Image0, QEvent::MouseButtonDblClick, {1, 1}, Qt::LeftButton);
        EXPECT_EQ(form->picture() == ws.bmp_depthmap, c.image0Flips);
        stacked();
        click(form->Image1, QEvent::MouseButtonDblClick, {1, 1}, Qt::LeftButton);
        EXPECT_EQ(form->picture() == ws.bmp_depthmap, c.image1Flips);
    }
    // Nothing to flip to: the item is off and so is the double-click.
    stacked();
    form->Showcomposition1->setEnabled(false);
    ws.last_operation = 1;
    // The last operation 1 flips both controls in the loop above, so only the disabled item keeps
    // the result here.
    click(form->Image0, QEvent::MouseButtonDblClick, {1, 1}, Qt::LeftButton);
    EXPECT_EQ(form->picture(), ws.bmp_result);
}

TEST_F(ResultWindowTest, RightClickPicksTheColourUnderTheMouse)
{
    // A grey picture with one marked pixel at 200, 100, so the colour picked shows which picture
    // point was hit.
    Image pic = filled(400, 200, {5, 5, 5});
    pic.setPixel(200, 100, {30, 20, 10});
    form->showPicture(pic);
    // At 50% the control point 100, 50 falls on the picture point 200, 100.
    ws.result_zoom = 50;
    form->grosskleinr();
    std::vector<std::array<int, 3>> picked;
    // The route is replaced so the colours picked are recorded instead of used.
    form->mouse_routes.pick_colour = [&](int r, int g, int b) { picked.push_back({r, g, b}); };

    click(form->Image0, QEvent::MouseButtonPress, {100, 50}, Qt::RightButton);
    ASSERT_EQ(picked.size(), 1u);
    // The pixel stored as blue 30, green 20, red 10 arrives as r = 10, g = 20, b = 30.
    EXPECT_EQ(picked[0], (std::array<int, 3>{10, 20, 30}));

    click(form->Image0, QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton);  // plain left: nothing
    EXPECT_EQ(picked.size(), 1u);
    // Ctrl with the left button picks a colour as a right-click does.
    click(form->Image0, QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(picked.size(), 2u);
    // The corner maps to the picture's corner, which is grey.
    click(form->Image0, QEvent::MouseButtonPress, {0, 0}, Qt::RightButton);
    EXPECT_EQ(picked.back(), (std::array<int, 3>{5, 5, 5}));
}

TEST_F(ResultWindowTest, ClicksFeedTheCloningAndMergeTools)
{
    form->showPicture(filled(400, 200, kRed));
    // At 200% control points halve: 60, 40 becomes 30, 20, and 64, 40 becomes 32, 20.
    ws.result_zoom = 200;
    form->grosskleinr();
    std::vector<std::string> calls;
    form->mouse_routes.erase_outline = [&] { calls.push_back("erase"); };
    form->mouse_routes.clone_target = [&](int x, int y, bool down) {
        calls.push_back((down ? "down " : "up ") + std::to_string(x) + "," + std::to_string(y));
    };
    form->mouse_routes.merge_position = [&](int x, int y) {
        calls.push_back("merge " + std::to_string(x) + "," + std::to_string(y));
    };
    form->mouse_routes.pick_colour = [&](int, int, int) { calls.push_back("colour"); };

    ws.mouse_tool = 2;
    // The undo picture is emptied first, so equality afterwards shows that the clicks stored a new
    // snapshot.
    ws.bmp_undo.clear();
    click(form->Image0, QEvent::MouseButtonPress, {60, 40}, Qt::RightButton);
    click(form->Image0, QEvent::MouseButtonRelease, {64, 40}, Qt::RightButton);
    EXPECT_EQ(ws.bmp_undo, form->picture());  // the snapshot for Undo
    // With tool 2 the press erases the outline and then sends the target down, and the release
    // sends it up.
    EXPECT_EQ(calls, (std::vector<std::string>{"erase", "down 30,20", "up 32,20"}));

    calls.clear();
    // Tool 10 picks the colour on the press and sends the merge position on the release. 80, 100
    // halves to 40, 50.
    ws.mouse_tool = 10;
    click(form->Image0, QEvent::MouseButtonPress, {60, 40}, Qt::RightButton);
    click(form->Image0, QEvent::MouseButtonRelease, {80, 100}, Qt::RightButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"colour", "merge 40,50"}));
}

TEST_F(ResultWindowTest, CopyToImageWindowAndToTheClipboard)
{
    Image pic = filled(30, 20, kRed);
    pic.setPixel(3, 2, {7, 8, 9});
    form->showPicture(pic);
    // Copying is enabled once a picture is shown.
    EXPECT_TRUE(form->Copy1->isEnabled());
    int shown = 0;
    form->show_load_in_image_window = [&] { ++shown; };
    form->Copy1->trigger();
    // The image window's loaded picture and its stated size are both taken from the copy.
    EXPECT_EQ(ws.bmp_load, pic);
    EXPECT_EQ(ws.load_width, 30);
    EXPECT_EQ(ws.load_height, 20);
    EXPECT_EQ(shown, 1);

    QApplication::clipboard()->clear();
    form->Copytoclipboard1->trigger();
    QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(30, 20));
    // The pixel stored as blue 7, green 8, red 9 shows in the clipboard image as red 9, green 8,
    // blue 7.
    EXPECT_EQ(copied.pixelColor(3, 2), QColor(9, 8, 7));

    // Ctrl+C in the window does the same.
    QApplication::clipboard()->clear();
    // The key event carries Ctrl with C and its control text, as a keyboard would send it.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "\x03");
    QApplication::sendEvent(form, &key);
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(30, 20));
}

TEST_F(ResultWindowTest, CopyToImageWindowShowsTheImageWindow)
{
    // The image window is hidden first, so seeing it afterwards shows that the copy opened it by
    // its default route.
    windows->form3->hide();
    form->showPicture(filled(8, 6, kRed));
    form->Copy1->trigger();
    EXPECT_TRUE(windows->form3->isVisible());
    EXPECT_EQ(ws.bmp_load, form->picture());
}

TEST_F(ResultWindowTest, ThreeDViewNeedsResultAndDepthMap)
{
    // Hiding and showing the window runs the check again. The item needs both result_ready and
    // depthmap_ready before it is enabled.
    form->hide();
    form->show();
    EXPECT_FALSE(form->N3Dview1->isEnabled());
    ws.result_ready = true;
    form->hide();
    form->show();
    EXPECT_FALSE(form->N3Dview1->isEnabled());
    ws.depthmap_ready = true;
    form->hide();
    form->show();
    EXPECT_TRUE(form->N3Dview1->isEnabled());

    // A 12 × 5 result, so its width shows in ws.result_width.
    stacked(12, 5);
    int opened = 0;
    form->open_3d_dialog = [&] { ++opened; };
    form->N3Dview1->trigger();
    EXPECT_EQ(ws.result_width, 12);
    // The 3D view switches the result window to the depth map before the dialog opens.
    EXPECT_EQ(form->picture(), ws.bmp_depthmap);
    EXPECT_EQ(form->Showcomposition1->text(), "[&Flip view=] Depth map");
    EXPECT_EQ(opened, 1);
    form->N3Dview1->trigger();  // already on the depth map: stays there
    EXPECT_EQ(form->picture(), ws.bmp_depthmap);
}

TEST_F(ResultWindowTest, SynopsisFollowsTheImageWindow)
{
    TForm1* main = windows->form1;
    ws.image_zoom = 50;
    int redraws = 0;
    form->redraw_image_window = [&] { ++redraws; };
    // Timer2 is stopped first, so its being active afterwards shows that switching synopsis on
    // started it.
    main->Timer2->stop();

    form->Synchrwimagewindow1->trigger();
    EXPECT_TRUE(ws.synopsis_on);
    // The ON caption has no space before "ON". The OFF caption set later differs from the start
    // caption "[Synopsis =] OFF".
    EXPECT_EQ(form->Synchrwimagewindow1->text(), "[Synopsis=]ON");
    EXPECT_TRUE(main->Timer2->isActive());
    EXPECT_EQ(redraws, 1);
    // Switching synopsis on copies the image window's zoom of 50 into the result window.
    EXPECT_EQ(ws.result_zoom, 50);
    EXPECT_EQ(form->N1001->text(), "50%");
    EXPECT_EQ(form->displayedSize(), windows->form3->scrollArea()->widget()->size());

    // A right-click redraws the image window while synopsis is on.
    form->showPicture(filled(10, 10, kRed));
    click(form->Image0, QEvent::MouseButtonPress, {1, 1}, Qt::RightButton);
    EXPECT_EQ(redraws, 2);

    form->switchSynopsisOff();
    EXPECT_FALSE(ws.synopsis_on);
    EXPECT_EQ(form->Synchrwimagewindow1->text(), "[Synopsis=] OFF");
    EXPECT_FALSE(main->Timer2->isActive());
    // Switching off a second time changes nothing and raises no error.
    form->switchSynopsisOff();
    EXPECT_FALSE(ws.synopsis_on);
}

TEST_F(ResultWindowTest, FullAndHalfScreen)
{
    form->Fullscreen1->trigger();
    EXPECT_TRUE(form->isMaximized());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape leaves the maximized state and goes to the half-screen placement.
    QApplication::sendEvent(form, &esc);
    EXPECT_FALSE(form->isMaximized());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int mainHeight = windows->form1->frameGeometry().height();
    // The half screen is the right half of the available area, placed below the main window's
    // frame. For example, on a 1920 × 1080 area at 0, 0 with a 200 high main window, this gives
    // 960, 201, 959 wide and 850 high.
    EXPECT_EQ(form->geometry(), QRect(screen.x() + screen.width() / 2, screen.y() + mainHeight + 1,
                                      screen.width() / 2 - 1, screen.height() - mainHeight - 30));
    form->Fullscreen1->trigger();
    // Two toggles end where the window was before them, not maximized.
    form->Fullscreen1->trigger();
    EXPECT_FALSE(form->isMaximized());
}

TEST_F(ResultWindowTest, StretchResImageSizesThePictureLikeTheImageWindows)
{
    // The size comes from load_width and load_height, not from a result picture.
    ws.load_width = 300;
    ws.load_height = 201;
    // Edit1 is disabled first, so its being enabled afterwards shows that the call enabled it.
    form->Edit1->setEnabled(false);
    form->stretch_res_image(50);
    EXPECT_EQ(ws.result_zoom, 50);
    EXPECT_EQ(form->displayedSize(), QSize(150, 100));  // 100.5 rounds to even
    EXPECT_TRUE(form->Edit1->isEnabled());
    // The result window takes the same height as the image window.
    EXPECT_EQ(form->height(), windows->form3->height());
}

// Painting only the exposed part gives the same pixels as painting the whole control, for
// enlarged and for shrunk (smoothed) pictures.
TEST(ResultView, PartialRepaintMatchesAFullPaint)
{
    // Odd sizes with a different colour in every pixel, so any misplaced or rescaled pixel changes
    // the comparison. x × 7 and y × 11 stay below 256.
    Image pic(37, 23);
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            pic.setPixel(x, y, {std::uint8_t(x * 7), std::uint8_t(y * 11), std::uint8_t((x * y) & 255)});
    ResultView view;
    view.setPicture(&pic);
    // The three sizes are a whole-number enlargement, an uneven enlargement and a shrink.
    for (QSize size : {QSize(37 * 3, 23 * 3), QSize(200, 77), QSize(15, 9)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
        view.resize(size);
        const QImage whole = view.grab().toImage();
        // The part starts off the 3 × 3 block grid. At 111 × 69 it is 37, 17 with size 55 × 34.
        const QRect part(size.width() / 3, size.height() / 4, size.width() / 2, size.height() / 2);
        const QImage piece = view.grab(part).toImage();
        ASSERT_EQ(piece.size(), part.size());
        // Both images are converted to one format, so only the pixels are compared.
        EXPECT_EQ(piece.convertToFormat(QImage::Format_RGB32), whole.copy(part).convertToFormat(QImage::Format_RGB32));
    }
    // Enlarged three times: every picture pixel is a 3 × 3 block.
    view.resize(37 * 3, 23 * 3);
    const QImage whole = view.grab().toImage();
    // The point 31, 17 lies in the block of picture pixel 10, 5. That pixel's stored blue 70,
    // green 55, red 50 reads back as red 50, green 55, blue 70.
    EXPECT_EQ(whole.pixelColor(10 * 3 + 1, 5 * 3 + 2), QColor((10 * 5) & 255, 55, 70));
}

}  // namespace
