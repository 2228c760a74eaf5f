// The result window: shows what the last operation produced (the stacked result, its depth map
// or a picture another tool put there), zooms it, flips between result and depth map, follows
// the image window ("Synopsis"), copies its picture, passes right-clicks on to the colour,
// cloning and merge tools, and opens the 3D view.
#pragma once

#include <QMainWindow>
#include <functional>

#include "engine/image.h"

class QAction;
class QMenu;
class QMovie;
class QScrollArea;

namespace veltran {

struct Workspace;
struct Windows;
class ResultView;
class TForm3;

// Where clicks on the result picture go (right button, or any button with Ctrl). The tools
// that use them plug in here; a route left empty ignores the click.
struct ResultMouseRoutes {
    // Clone to result (tool 2), button down, before the undo snapshot: removes the brush
    // outline from the image window and the result picture.
    std::function<void()> erase_outline;
    // Any tool but cloning, button down: the colour under the mouse, for the colour-and-brush
    // dialog's red, green and blue fields.
    std::function<void(int red, int green, int blue)> pick_colour;
    // Clone to result (tool 2): the target point on button down (after the undo snapshot) and
    // again on button up.
    std::function<void(int x, int y, bool down)> clone_target;
    // Merge (tool 10), button up: the second picture's point.
    std::function<void(int x, int y)> merge_position;
};

// Zoom step of "[ - ]" and "[ + ]" at zoom z (percent).
double zoomOutStep(double z);
double zoomInStep(double z);
// The zoom at which "[Fit to window]" shows a picture of the given size in a window of the
// given outer size (at least 1 %).
double fitZoom(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

class TForm4 : public QMainWindow {
    Q_OBJECT
public:
    TForm4(Workspace& ws, QWidget* mainWindow);
    ~TForm4() override;

    // Menu items.
    QAction* Fullscreen1 = nullptr;
    QAction* Fittoscreen1 = nullptr;
    QAction* Showfullsize1 = nullptr;
    QAction* N1001 = nullptr;
    QAction* N1 = nullptr;
    QAction* Showcomposition1 = nullptr;
    QAction* Synchrwimagewindow1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Copytoclipboard1 = nullptr;
    QAction* N3Dview1 = nullptr;
    // The picture controls: Image0 shows the picture; Image1 is a second surface for the 3D
    // view, normally hidden.
    ResultView* Image0 = nullptr;
    ResultView* Image1 = nullptr;

    // --- The picture shown.
    const Image& picture() const { return picture_; }
    // For operations that change the picture in place; call pictureChanged() afterwards. A
    // running animation stops.
    Image& picture()
    {
        stopAnimation();
        return picture_;
    }
    // The picture becomes a copy of `image`, displayed at the zoom.
    void showPicture(const Image& image);
    void pictureChanged();
    // Only picture pixels x0 … x1 − 1, y0 … y1 − 1 changed (a brush stroke).
    void pictureChanged(int x0, int y0, int x1, int y1);
    // Plays an animated GIF file at `speed` percent of its own pace; each frame becomes the
    // picture shown. Any other picture shown ends it.
    void playAnimation(const QString& path, int speed);
    void stopAnimation();
    bool animationRunning() const;
    // Image1's picture.
    Image& picture1() { return picture1_; }
    void setImage1Visible(bool visible);

    // --- Displaying.
    // `grosskleinr`: displays the picture at `result_zoom` and shows the zoom in the menu.
    void grosskleinr();
    // `stretch_res_image`: shows the window with the picture sized like the image window's at
    // `zoom`, with the image window's height and scroll positions; enables "3D view" and Edit.
    void stretch_res_image(double zoom);
    // The synopsis step of the image window's redraw: this window takes the image window's
    // zoom (into `result_zoom`), displayed picture size and scroll positions.
    void followImageWindow(double zoom, QSize displayed, QPoint scroll);
    // The same, read from the image window itself.
    void followImageWindow();
    // Switches synopsis off when it is on (before the program asks to keep generated files).
    void switchSynopsisOff();

    QScrollArea* scrollArea() const { return scroll_; }
    QPoint scrollPosition() const;
    void setScrollPosition(QPoint position);
    // "3D view" is available exactly when a result and its depth map exist.
    void update3DViewItem();
    QSize displayedSize() const;

    // --- Commands of the menu.
    void Fullscreen1Click();
    void Fittoscreen1Click();
    void Showfullsize1Click();
    void N1Click();
    void Showcomposition1Click();
    void Synchrwimagewindow1Click();
    void Copy1Click();
    void Copytoclipboard1Click();
    void N3Dview1Click();

    // --- Mouse on the pictures (window pixels of the picture control).
    void Image0MouseDown(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void Image0MouseUp(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void Image0DblClick();
    void Image1DblClick();

    // --- Connections to the other windows (set once when the windows are created).
    void setImageWindow(TForm3* form3) { form3_ = form3; }
    ResultMouseRoutes mouse_routes;
    // The image window redraws at `image_zoom`.
    std::function<void()> redraw_image_window;
    // The main window's synopsis timer (`Timer2`) on or off.
    std::function<void(bool)> set_synopsis_timer;
    // The image window shows `bmp_load` and comes to the front.
    std::function<void()> show_load_in_image_window;
    // Opens the 3D view dialog; empty while there is none.
    std::function<void()> open_3d_dialog;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenu();
    void restoreHalfScreen();
    void layoutCanvas();
    void moveView(double step);
    int mainWindowHeight() const;
    void updateCopyItems();

    Workspace& ws_;
    QWidget* mainWindow_;
    TForm3* form3_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* canvas_ = nullptr;
    Image picture_;
    Image picture1_;
    QMovie* movie_ = nullptr;
    bool firstActivation_ = true;
};

// Connects the result window to the main window's synopsis timer and the image window.
void connectResultWindow(Workspace& ws, Windows& windows);

}  // namespace veltran
