// The image window: zoom items and captions, fit toggle, selection by mouse, read-out, the
// figures kept off the pixels, Undo, list stepping, keys, tools menu and geometry.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/windows.h"
#include "editing/ui/image_window.h"
#include "editing/ui/picture_view.h"
#include "editing/viewing.h"
#include "engine/workspace.h"
#include "toolkit/platform.h"

using namespace veltran;

namespace {

// A picture whose every pixel differs from its neighbours: blue x, green y, red x + y.
Image pattern(int width, int height)
{
    // Channels wrap at 256 through the uint8_t casts. Pixel (5, 7) gets blue 5, green 7 and red
    // 12, which the read-out test expects as R/G/B 12/7/5.
    Image p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y, {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y)});
    return p;
}

// Declaration order builds ws and main before form, and it destroys form first, before its parent
// main would delete its children.
struct Window {
    Workspace ws;
    QWidget main;
    TForm3 form{ws, &main};

    Window()
    {
        main.resize(800, 200);
        form.show();
    }
    QAction* item(const char* name) { return form.action(name); }
    QString text(const char* name) { return item(name)->text(); }

    // Delivers the event straight to the view, at a point in the view's own coordinates, so the
    // form's handler has run on return. button is the button that changed, and held is the set of
    // buttons down afterwards.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(at), form.view()->mapToGlobal(QPointF(at)), button, held, modifiers);
        QCoreApplication::sendEvent(form.view(), &e);
    }
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, at, button, button); }
    void drag(QPoint at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void hover(QPoint at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void release(QPoint at) { mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    // Keys go to the form, not to the view that takes the mouse.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&form, &e);
    }
};

}  // namespace

TEST(ImageWindow, FitToggleAndZoomSteps)
{
    Window w;
    // Showing the picture sets load_width and starts at 100 %, so the picture is drawn at its own
    // size.
    w.form.showPicture(pattern(2000, 1500));
    EXPECT_EQ(w.ws.load_width, 2000);
    EXPECT_EQ(w.text("N1001"), "100%");
    EXPECT_EQ(w.form.displayedSize(), QSize(2000, 1500));

    // At 100 % the toggle fits the picture into the window and then returns to exactly 100 %.
    w.item("Fitscreen1")->trigger();
    // fitZoom gets the outer frame size, so the test computes the value the form must reach.
    const QSize outer = w.form.frameGeometry().size();
    const double fit = viewing::fitZoom({outer.width(), outer.height()}, {2000, 1500});
    // A fit of 100 would make the return to 100 % below prove nothing.
    ASSERT_NE(fit, 100);
    EXPECT_EQ(w.ws.image_zoom, fit);
    EXPECT_EQ(w.text("Fitscreen1"), "[Set to 100%]");
    EXPECT_EQ(w.text("N1001"), QString::number(int(fit)) + "%");
    EXPECT_EQ(w.form.displayedSize(), QSize(viewing::displayedSide(fit, 2000), viewing::displayedSide(fit, 1500)));
    EXPECT_LE(w.form.displayedSize().width(), outer.width() - 28);
    w.item("Fitscreen1")->trigger();
    EXPECT_EQ(w.ws.image_zoom, 100.0);
    EXPECT_EQ(w.text("Fitscreen1"), "[Fit to window]");

    // Each row sets a starting zoom, triggers an item and names the zoom it must land on.
    // Showfullsize1 leaves 5 and 3 as they are but takes 7 to 2 and 100 to 90, while N1 takes 95
    // to 105 and 100 to 125.
    struct { double from; const char* item; double to; } steps[] = {
        {5, "Showfullsize1", 5}, {3, "Showfullsize1", 3}, {7, "Showfullsize1", 2},
        {95, "N1", 105},         {100, "N1", 125},        {100, "Showfullsize1", 90},
    };
    for (auto s : steps) {
        w.ws.image_zoom = s.from;
        w.item(s.item)->trigger();
        EXPECT_EQ(w.ws.image_zoom, s.to) << s.item << " at " << s.from;
    }
    // The last row left the zoom at 90 %: 2000 × 0.9 by 1500 × 0.9 is 1800 × 1350.
    EXPECT_EQ(w.text("N1001"), "90%");
    EXPECT_EQ(w.text("Fitscreen1"), "[Set to 100%]");
    EXPECT_EQ(w.form.displayedSize(), QSize(1800, 1350));

    // Without a picture the toggle has nothing to fit.
    Window empty;
    empty.item("Fitscreen1")->trigger();
    EXPECT_EQ(empty.ws.image_zoom, 100.0);
}

TEST(ImageWindow, SelectionWithFixedRatioAndReadout)
{
    Window w;
    w.form.showPicture(pattern(400, 300));
    // With crop_ratio 16, the drag from (100, 100) to (300, 190) must end at width 160 for height
    // 90, so sel_x1 is 260, not the mouse's 300.
    w.ws.crop_ratio = 16;
    bool cropped = false;
    // The handler makes a trigger visible, and none of the presses below may fire it.
    w.form.setHandler("Cropselection1", [&] { cropped = true; });

    w.press({100, 100});
    EXPECT_EQ(w.form.windowTitle(), "Xo/Yo: 100/100");
    w.drag({300, 190});
    EXPECT_EQ(w.form.state().sel_x1, 260);
    EXPECT_EQ(w.form.state().sel_y1, 190);
    EXPECT_EQ(w.form.windowTitle(), "X/Y: 100/100 W/H: 160/90");
    EXPECT_TRUE(w.item("Cropselection1")->isEnabled());
    // A height of 5 gives width 0, and a zero-width rectangle turns the crop item off.
    w.drag({300, 105});
    EXPECT_EQ(w.form.state().sel_x1, 100);
    EXPECT_EQ(w.form.windowTitle(), "X/Y: 100/100 W/H: 0/5");
    EXPECT_FALSE(w.item("Cropselection1")->isEnabled());
    w.release({300, 105});
    EXPECT_EQ(w.form.state().last_click_x, 300);

    // Without a held button the mouse only reads pixels out, in picture pixels at the zoom.
    w.hover({5, 7});
    EXPECT_EQ(w.form.windowTitle(), "V E L T R A N  Image window X/Y: 5/7 R/G/B: 12/7/5");
    EXPECT_EQ(w.form.state().sel_y1, 105);
    w.hover({0, 7});
    EXPECT_EQ(w.form.windowTitle(), "V E L T R A N  Image window X/Y: 0/7 R/G/B: 0/0/0");
    w.ws.image_zoom = 200;
    // redrawAtZoom puts the new zoom into effect before mouse positions are mapped through it.
    w.form.redrawAtZoom();
    w.hover({7, 5});  // 3.5 → 4 and 2.5 → 2
    // Picture pixel (4, 2) has blue 4, green 2 and red 6.
    EXPECT_EQ(w.form.windowTitle(), "V E L T R A N  Image window X/Y: 4/2 R/G/B: 6/2/4");

    // A new press clears the old rectangle first.
    w.press({20, 20});
    // At 200 %, screen point (20, 20) is picture point (10, 10).
    EXPECT_EQ(w.form.state().sel_x0, 10);
    EXPECT_FALSE(w.form.view()->selection());
    EXPECT_FALSE(cropped);
}

TEST(ImageWindow, FiguresShowOnScreenButNeverReachThePixels)
{
    Window w;
    const Image original = pattern(120, 90);
    w.form.showPicture(original);
    // crop_ratio 0 leaves the rectangle free, so (10, 10) to (50, 40) spans 40 × 30, the size the
    // copy must have.
    w.ws.crop_ratio = 0;
    w.press({10, 10});
    w.drag({50, 40});
    // This is a circle of radius 8 around (80, 45). The screen check at x = 71, nine pixels left
    // of the centre, expects the outline to change the screen there.
    w.form.drawoutline(80, 45, 8);
    ASSERT_TRUE(w.form.state().outline_shown);

    // On screen the rectangle's edge is the not-xor of maroon with the picture.
    const QImage shot = w.form.view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Column 10 is the rectangle's left edge at y = 25, and (30, 25) lies inside the rectangle.
    const QColor edge = shot.pixelColor(10, 25), inside = shot.pixelColor(30, 25);
    const Image::Bgr under = original.pixel(10, 25), within = original.pixel(30, 25);
    // For the pattern pixel at (10, 25), with blue 10, green 25 and red 35, the edge must read red
    // 35 xor 127 = 92, green 230 and blue 245.
    EXPECT_EQ(edge, QColor(under.r ^ 0x7f, 255 - under.g, 255 - under.b));
    EXPECT_EQ(inside, QColor(within.r, within.g, within.b));
    EXPECT_NE(shot.pixelColor(80 - 9, 45), QColor(original.pixel(71, 45).r, original.pixel(71, 45).g, original.pixel(71, 45).b));

    // The pixels, the clipboard and what the tools read are free of both figures.
    EXPECT_EQ(w.form.picture(), original);
    // The copy starts at picture point (10, 10), so its pixel (39, 29) comes from (49, 39).
    w.item("Copyselection1")->trigger();
    const Image copied = toolkit::fromQImage(QApplication::clipboard()->image());
    ASSERT_EQ(copied.width(), 40);
    ASSERT_EQ(copied.height(), 30);
    EXPECT_EQ(copied.pixel(0, 0), original.pixel(10, 10));
    EXPECT_EQ(copied.pixel(39, 29), original.pixel(49, 39));
    EXPECT_FALSE(w.form.view()->selection());  // copying leaves no selection behind
    w.key(Qt::Key_C, Qt::ControlModifier);     // the key copies the whole picture
    EXPECT_EQ(toolkit::fromQImage(QApplication::clipboard()->image()), original);
    w.form.Copyselection(true);                // no selection: bmp_scratch stays as it was
    EXPECT_TRUE(w.ws.bmp_scratch.empty());

    // Shrunk, a screen pixel shows the mean of the pixels it covers, not one of them.
    Image checker(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) checker.setPixel(x, y, (x + y) % 2 ? Image::Bgr{255, 255, 255} : Image::Bgr{});
    w.form.showPicture(checker);
    w.ws.image_zoom = 25;
    w.form.redrawAtZoom();
    const QImage small = w.form.view()->grab().toImage();
    ASSERT_EQ(small.size(), QSize(16, 16));
    EXPECT_NEAR(small.pixelColor(7, 9).red(), 128, 1);
    // (0, 0) and (1, 1) were black. With them white, the block behind screen pixel (0, 0) holds
    // ten whites out of sixteen, about 159, which is above 158.
    w.form.picture().setPixel(0, 0, {255, 255, 255});
    w.form.picture().setPixel(1, 1, {255, 255, 255});
    w.form.pictureChanged(0, 0, 2, 2);  // a tool changed a corner: the reduced view follows
    EXPECT_GT(w.form.view()->grab().toImage().pixelColor(0, 0).red(), 128 + 30);
    w.form.showPicture(original);
    w.ws.image_zoom = 100;
    w.form.redrawAtZoom();

    // No outline near the border; erasing leaves the radius at 0.
    w.form.drawoutline(5, 45, 8);
    EXPECT_FALSE(w.form.state().outline_shown);
    EXPECT_TRUE(w.form.view()->figures().empty());
    EXPECT_EQ(w.form.state().outline_radius, 0);
}

TEST(ImageWindow, UndoRestoresTheSameSnapshotTwice)
{
    Window w;
    const Image before = pattern(30, 20);
    Image after = before;
    after.setPixel(3, 3, {255, 255, 255});
    w.form.showPicture(after);
    w.form.undo();  // nothing taken yet: the picture stays
    EXPECT_EQ(w.form.picture(), after);

    w.ws.bmp_undo = before;
    w.form.undo();
    EXPECT_EQ(w.form.picture(), before);
    // The snapshot survives a restore: Undo after a new change brings back the same picture, and
    // bmp_load holds it too.
    w.form.picture().setPixel(4, 4, {1, 1, 1});
    w.form.undo();
    EXPECT_EQ(w.form.picture(), before);
    EXPECT_EQ(w.ws.bmp_load, before);
    // With no retouch tool chosen the Undo item is hidden; the tool test shows it while the
    // paintbrush is on.
    EXPECT_FALSE(w.item("UndoCtrlZ1")->isVisible());
}

TEST(ImageWindow, PrevAndNextWrapThroughTheList)
{
    Window w;
    std::vector<int> shown;
    int selected = 2;
    // The list is given as three callables: its size, the current row, and a way to show a row,
    // which here also moves the current row. From row 2, Next gives 0 and then 1, and Prev gives 0
    // and then wraps to 2.
    w.form.list = {[] { return 3; }, [&] { return selected; }, [&](int i) {
                       shown.push_back(i);
                       selected = i;
                   }};
    w.item("Next1")->trigger();  // last → first
    w.item("Next1")->trigger();
    w.item("Prev1")->trigger();
    w.item("Prev1")->trigger();  // first → last
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0, 2}));

    // An entry dragged from the list onto the picture is shown.
    QListWidget source;
    source.addItems({"[X] a.jpg", "[X] b.jpg", "[X] c.jpg"});
    // The payload comes from the list widget's own model, as a drag from the list carries it.
    // mimeData returns a new object, which the unique_ptr owns here.
    std::unique_ptr<QMimeData> dragged(source.model()->mimeData({source.model()->index(1, 0)}));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.form, &drop);
    EXPECT_EQ(shown.back(), 1);

    int starts = 0;
    w.form.startSlideShow = [&] { ++starts; };
    w.key(Qt::Key_Space);
    EXPECT_EQ(starts, 1);
}

TEST(ImageWindow, PasteKeyColourPickAndEditStates)
{
    Window w;
    EXPECT_FALSE(w.item("Copyselection1")->isEnabled());  // nothing shown yet
    EXPECT_FALSE(w.item("Paste1")->isEnabled());          // until its operation is connected
    w.form.showEntry(pattern(50, 40), "a.jpg");
    EXPECT_EQ(w.form.windowTitle(), "VELTRAN: I m a g e  a.jpg");
    EXPECT_TRUE(w.item("Copyselection1")->isEnabled());

    QColor picked;
    QObject::connect(&w.form, &TForm3::colourPicked, [&](const QColor& c) { picked = c; });
    // A right press picks the colour under the mouse: pattern pixel (7, 9) has red 16, green 9 and
    // blue 7.
    w.press({7, 9}, Qt::RightButton);
    EXPECT_EQ(picked, QColor(16, 9, 7));

    // Ctrl+V puts the clipboard picture in at 100 %.
    QApplication::clipboard()->setImage(toolkit::toQImage(pattern(64, 32)));
    // The paste must reset a 50 % zoom to 100.
    w.ws.image_zoom = 50;
    w.form.redrawAtZoom();
    w.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.ws.image_zoom, 100.0);
    EXPECT_EQ(w.form.picture(), pattern(64, 32));
    EXPECT_EQ(w.ws.load_width, 64);
    EXPECT_EQ(w.form.displayedSize(), QSize(64, 32));
    w.form.setHandler("Paste1", [] {});
    EXPECT_TRUE(w.item("Paste1")->isEnabled());
}

TEST(ImageWindow, ToolMenuCaptionsAndAvailability)
{
    Window w;
    QAction* toolMenu = w.item("MouseRectangle1");
    EXPECT_EQ(toolMenu->text(), "[Mouse =] Rectangle");
    // && is Qt's escape for a literal ampersand in a caption.
    const QStringList captions = {"Rectangle", "Paintbrush", "Clone to result image", "Clone within image",
                                  "Insert text", "Draw scale bar", "Blur", "Sharpen", "Draw clipboard on image",
                                  "Clean background", "Merge/stitch L && R image"};
    const QList<QAction*> items = toolMenu->menu()->actions();
    ASSERT_EQ(items.size(), captions.size());
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->text(), captions[i]);
        // Only the first item, the rectangle, is enabled before any tool is registered.
        EXPECT_EQ(items[i]->isEnabled(), i == 0) << captions[i].toStdString();
    }

    int finished = 0, chosen = 0;
    w.form.finishRetouch = [&] { ++finished; };
    // Tool 1 gets five callbacks, and the first runs when the tool is chosen.
    w.form.setTool(1, {[&] { ++chosen; }, {}, {}, {}, {}});
    EXPECT_TRUE(w.item("Paintbrush1")->isEnabled());
    // The selection made here lets the test see that choosing a tool clears it.
    w.form.showPicture(pattern(60, 60));
    w.press({5, 5});
    w.drag({30, 30});
    w.item("Paintbrush1")->trigger();
    EXPECT_EQ(w.ws.mouse_tool, 1);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(w.form.view()->selection());
    EXPECT_EQ(toolMenu->text(), "[Mouse=] Paintbrush");
    EXPECT_EQ(w.form.windowTitle(), "VELTRAN: Image retouching");
    EXPECT_TRUE(w.item("UndoCtrlZ1")->isVisible());

    // A stroke starts with the undo snapshot; the outline follows the mouse.
    w.press({30, 30});
    // The press copies the untouched picture into bmp_undo before any paint lands.
    EXPECT_EQ(w.ws.bmp_undo, pattern(60, 60));
    w.hover({31, 30});
    EXPECT_TRUE(w.form.state().outline_shown);

    w.item("Rectangle1")->trigger();
    EXPECT_EQ(w.ws.mouse_tool, 0);
    EXPECT_EQ(toolMenu->text(), "[Mouse tool=] Rectangle");
    EXPECT_FALSE(w.item("UndoCtrlZ1")->isVisible());
    EXPECT_FALSE(w.form.state().outline_shown);
    // Leaving the tool sets the radius to -1, whereas an outline refused at the border leaves it
    // at 0.
    EXPECT_EQ(w.form.state().outline_radius, -1);
}

TEST(ImageWindow, GeometryCloseAndSynopsis)
{
    Window w;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Escape ends the maximised state. The window then sits 2 pixels in from the left of the
    // available screen, at half the screen's width less one, for example 959 on a 1920-pixel-wide
    // screen.
    w.item("Fullscreen1")->trigger();
    EXPECT_TRUE(w.form.isMaximized());
    w.key(Qt::Key_Escape);
    EXPECT_FALSE(w.form.isMaximized());
    EXPECT_EQ(w.form.frameGeometry().left(), screen.x() + 2);
    EXPECT_EQ(w.form.frameGeometry().width(), screen.width() / 2 - 1);

    // close() returns false: the close is refused and the window stays up.
    EXPECT_FALSE(w.form.close());
    EXPECT_TRUE(w.form.isVisible());

    // Activation points the help at this window and saves the picture's middle.
    w.form.showPicture(pattern(41, 30));
    w.form.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(w.form.isActiveWindow());
    EXPECT_EQ(w.ws.help_page, "form3_101.htm");
    EXPECT_EQ(w.ws.scroll_mid_x, 20);  // 20.5 rounds to even
    EXPECT_EQ(w.ws.scroll_mid_y, 15);

    std::vector<SynopsisView> followed;
    w.form.followInResult = [&](const SynopsisView& v) { followed.push_back(v); };
    w.form.showPicture(pattern(200, 100));
    EXPECT_TRUE(followed.empty());
    w.ws.synopsis_on = true;
    w.ws.image_zoom = 100;
    // With synopsis_on set, N1 takes 100 to 125, so the 200 × 100 picture shows at 250 × 125 and
    // the result window gets that zoom and size.
    w.item("N1")->trigger();
    ASSERT_FALSE(followed.empty());
    EXPECT_EQ(followed.back().zoom, 125);
    EXPECT_EQ(followed.back().displayed, QSize(250, 125));
    EXPECT_EQ(w.ws.result_zoom, 125);
}

TEST(ImageWindow, StartedWithFilesShowsTheFirstEntry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(toolkit::toQImage(pattern(300, 200)).save(dir.path() + "/a.png"));
    ASSERT_TRUE(toolkit::toQImage(pattern(10, 10)).save(dir.path() + "/b.png"));
    Workspace ws;
    // The files given at start-up are opened; the first is shown and its list row selected.
    auto windows = createWindows(ws, {dir.path() + "/veltran.ini", {dir.path() + "/a.png", dir.path() + "/b.png"}});
    TForm3* form = windows->form3;
    EXPECT_EQ(form->windowTitle(), "VELTRAN: I m a g e  a.png");
    EXPECT_EQ(form->picture(), pattern(300, 200));
    EXPECT_EQ(ws.load_width, 300);
    EXPECT_EQ(windows->form1->ListBox1->currentRow(), 0);
    EXPECT_EQ(form->displayedSize(), QSize(viewing::displayedSide(ws.image_zoom, 300),
                                           viewing::displayedSide(ws.image_zoom, 200)));
}
