// The result window: menu, zoom, flip view, synopsis, copying and the clicks on its picture.
#include "app/result_window.h"

#include <QMovie>

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/result_view.h"
#include "app/windows.h"
#include "editing/ui/image_window.h"
#include "engine/workspace.h"
#include "toolkit/platform.h"
#include "toolkit/shellwindow.h"

namespace veltran {

namespace {

// Rounding to nearest with halves to even, as everywhere in the program.
long long roundEven(double v) { return std::llround(std::nearbyint(v)); }

// The displayed size of a picture side at a zoom, within what a control can be.
int displayedSide(int side, double zoom)
{
    // Rounds side × zoom / 100 halves to even: a side of 333 at 150% is 499.5 and becomes 500. The
    // result is then kept between 0 and the largest widget size.
    return int(std::clamp<long long>(roundEven(side * zoom / 100.0), 0, QWIDGETSIZE_MAX));
}

// Showcomposition1Click reads these captions back through `contains("map")` and
// `contains("Result")`, so each must keep its word and not contain the other's.
const char* const kFlipResult = "[&Flip view=] Result";
const char* const kFlipDepthMap = "[&Flip view=] Depth map";

}  // namespace

// Zooming out shrinks in smaller steps at lower zooms: 120 goes to 95, 100 goes to 90, 30 goes to
// 25. At 5 or below the step is 0, so 10 goes to 5 and stops there.
double zoomOutStep(double z)
{
    if (z <= 5) return 0;
    if (z <= 30) return -5;
    if (z <= 100) return -10;
    return -25;
}

// Zooming in from 25 goes 30, 40, … 100, 125, 150.
double zoomInStep(double z)
{
    if (z < 30) return 5;
    if (z < 100) return 10;
    return 25;
}

double fitZoom(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
{
    // Leaves 28 pixels of width (2800 / 100) and 70 of height for borders and menu. Example: a
    // 1000 × 800 window and a 2000 × 1000 picture give (100000 − 2800) / 2000 = 48.6, so 49. The
    // height then needs 490, which fits within 730, so 49 stays.
    double z = double(roundEven((windowWidth * 100.0 - 2800.0) / pictureWidth));
    if (roundEven(pictureHeight * z / 100.0) > windowHeight - 70)
        z = double(roundEven((windowHeight * 100.0 - 7000.0) / pictureHeight));
    // A window squeezed below its menu and borders would give no zoom at all.
    return std::max(z, 1.0);
}

// A top-level window of its own; the main window is used only for its colour and its height.
TForm4::TForm4(Workspace& ws, QWidget* mainWindow) : QMainWindow(nullptr), ws_(ws), mainWindow_(mainWindow)
{
    setObjectName("TForm4");
    setWindowTitle("VELTRAN  -  R e s u l t");
    buildMenu();

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ScrollBox");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    canvas_ = new QWidget;
    canvas_->setObjectName("canvas");
    Image0 = new ResultView(canvas_);
    Image0->setObjectName("Image0");
    Image0->setToolTip("Veltran resulting image");
    // The views hold pointers to `picture_` and `picture1_`, so later assignments to these members
    // show on the next paint without another setPicture.
    Image0->setPicture(&picture_);
    Image1 = new ResultView(canvas_);
    Image1->setObjectName("Image1");
    Image1->setPicture(&picture1_);
    Image1->hide();
    scroll_->setWidget(canvas_);
    setCentralWidget(scroll_);

    // Positions reach the handlers as whole control pixels.
    Image0->on_press = [this](QMouseEvent* e) { Image0MouseDown(e->position().toPoint(), e->button(), e->modifiers()); };
    Image0->on_release = [this](QMouseEvent* e) { Image0MouseUp(e->position().toPoint(), e->button(), e->modifiers()); };
    Image0->on_double_click = [this](QMouseEvent*) { Image0DblClick(); };
    Image1->on_double_click = [this](QMouseEvent*) { Image1DblClick(); };

    // FormCreate: colour of the main window; right half of the screen below the main window.
    const QColor colour = mainWindow->palette().color(QPalette::Window);
    toolkit::setWindowColour(this, colour);
    toolkit::setWindowColour(scroll_->viewport(), colour);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int mainHeight = mainWindowHeight();
    // The right half of the screen, starting just below the main window and stopping 30 pixels
    // short of the bottom.
    setGeometry(screen.x() + screen.width() / 2, screen.y() + mainHeight + 1, screen.width() / 2,
                screen.height() - mainHeight - 30);
    // The result view starts at the image window's zoom.
    ws_.result_zoom = ws_.image_zoom;
    grosskleinr();
}

TForm4::~TForm4() = default;

void TForm4::buildMenu()
{
    // Each item is a bare action on the menu bar rather than a submenu; an item without a handler
    // does nothing when clicked.
    auto item = [this](const char* name, const char* caption, void (TForm4::*handler)()) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(name);
        if (handler) connect(a, &QAction::triggered, this, handler);
        menuBar()->addAction(a);
        return a;
    };
    Fullscreen1 = item("Fullscreen1", "[Full/half screen]", &TForm4::Fullscreen1Click);
    Fittoscreen1 = item("Fittoscreen1", "[Fit to window]", &TForm4::Fittoscreen1Click);
    Showfullsize1 = item("Showfullsize1", "[ - ]", &TForm4::Showfullsize1Click);
    // Its caption is rewritten with the current zoom by grosskleinr and followImageWindow.
    N1001 = item("N1001", "100%", nullptr);  // shows the zoom
    N1001->setToolTip("Toggle 100 % <-> fit to window");
    N1001->setStatusTip(N1001->toolTip());
    N1 = item("N1", "[ + ]", &TForm4::N1Click);
    Showcomposition1 = item("Showcomposition1", kFlipResult, &TForm4::Showcomposition1Click);
    Showcomposition1->setToolTip("Show pixel origin");
    Showcomposition1->setStatusTip(Showcomposition1->toolTip());
    // Nothing to flip to until an operation made a depth map.
    Showcomposition1->setEnabled(false);
    Synchrwimagewindow1 = item("Synchrwimagewindow1", "[Synopsis =] OFF", &TForm4::Synchrwimagewindow1Click);

    Edit1 = menuBar()->addMenu("Edit");
    Edit1->setObjectName("Edit1");
    Edit1->menuAction()->setObjectName("Edit1");
    Copy1 = new QAction("Copy to image window", this);
    Copy1->setObjectName("Copy1");
    connect(Copy1, &QAction::triggered, this, &TForm4::Copy1Click);
    Edit1->addAction(Copy1);
    Copytoclipboard1 = new QAction("Copy to clipboard", this);
    Copytoclipboard1->setObjectName("Copytoclipboard1");
    connect(Copytoclipboard1, &QAction::triggered, this, &TForm4::Copytoclipboard1Click);
    Edit1->addAction(Copytoclipboard1);

    N3Dview1 = item("N3Dview1", "3D view", &TForm4::N3Dview1Click);
    N3Dview1->setEnabled(false);
}

// --- The picture

void TForm4::showPicture(const Image& image)
{
    stopAnimation();
    picture_ = image;
    pictureChanged();
}

void TForm4::pictureChanged(int x0, int y0, int x1, int y1) { Image0->pictureChanged(x0, y0, x1, y1); }

void TForm4::pictureChanged()
{
    // The new picture may differ in size, so the controls are resized before repainting.
    grosskleinr();
    Image0->update();
}

void TForm4::playAnimation(const QString& path, int speed)
{
    stopAnimation();
    movie_ = new QMovie(path, QByteArray(), this);
    // QMovie's speed is a percentage; anything below 1 is raised to 1.
    movie_->setSpeed(std::max(speed, 1));
    connect(movie_, &QMovie::frameChanged, this, [this] {
        // A frame of a new size needs the full resize and relayout; a frame of the same size only
        // repaints.
        const bool sizeChanged = picture_.width() != movie_->currentImage().width() ||
                                 picture_.height() != movie_->currentImage().height();
        picture_ = toolkit::fromQImage(movie_->currentImage());
        if (sizeChanged)
            pictureChanged();
        else
            Image0->update();
    });
    show();
    movie_->start();
}

void TForm4::stopAnimation()
{
    if (!movie_) return;
    movie_->stop();
    // deleteLater frees the movie once control returns to the event loop. The pointer is cleared
    // at once, so animationRunning reports false immediately.
    movie_->deleteLater();
    movie_ = nullptr;
}

bool TForm4::animationRunning() const { return movie_ && movie_->state() == QMovie::Running; }

void TForm4::setImage1Visible(bool visible)
{
    Image1->setVisible(visible);
    grosskleinr();
}

void TForm4::updateCopyItems()
{
    // Copying an empty picture would only blank the image window or the clipboard.
    Copy1->setEnabled(!picture_.empty());
    Copytoclipboard1->setEnabled(!picture_.empty());
}

void TForm4::update3DViewItem() { N3Dview1->setEnabled(ws_.result_ready && ws_.depthmap_ready); }

// --- Displaying

void TForm4::grosskleinr()
{
    const double z = ws_.result_zoom;
    // The caption rounds halves to even: 62.5% shows as 62%.
    N1001->setText(QString::number(roundEven(z)) + "%");
    Fittoscreen1->setText(z != 100 ? "[Set to 100%]" : "[Fit to window]");
    // Both controls use the same zoom, each sized from its own picture.
    Image0->resize(displayedSide(picture_.width(), z), displayedSide(picture_.height(), z));
    Image1->resize(displayedSide(picture1_.width(), z), displayedSide(picture1_.height(), z));
    layoutCanvas();
    Image0->update();
    Image1->update();
    updateCopyItems();
}

// The scrolled area is as large as the visible picture controls.
void TForm4::layoutCanvas()
{
    QSize size = Image0->size();
    // A hidden Image1 does not enlarge the scrolled area.
    if (!Image1->isHidden()) size = size.expandedTo(Image1->size());
    canvas_->resize(size);
}

QPoint TForm4::scrollPosition() const
{
    return {scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value()};
}

void TForm4::setScrollPosition(QPoint position)
{
    scroll_->horizontalScrollBar()->setValue(position.x());
    scroll_->verticalScrollBar()->setValue(position.y());
}

QSize TForm4::displayedSize() const { return Image0->size(); }

void TForm4::stretch_res_image(double zoom)
{
    show();
    ws_.result_zoom = zoom;
    // Sized from the workspace's load dimensions, not from `picture_`.
    Image0->resize(displayedSide(ws_.load_width, zoom), displayedSide(ws_.load_height, zoom));
    Image0->show();
    Image0->raise();
    layoutCanvas();
    // With an image window connected, this window takes its height and scroll position so both
    // show the same region.
    if (form3_) {
        resize(width(), form3_->height());
        setScrollPosition(form3_->scrollPosition());
    }
    update3DViewItem();
    Edit1->setEnabled(true);
}

void TForm4::followImageWindow(double zoom, QSize displayed, QPoint scroll)
{
    ws_.result_zoom = zoom;
    N1001->setText(QString::number(roundEven(zoom)) + "%");
    // Takes the image window's displayed size as it is rather than recomputing it, so both views
    // match pixel for pixel; grosskleinr is not called here.
    Image0->resize(displayed);
    layoutCanvas();
    setScrollPosition(scroll);
}

void TForm4::followImageWindow()
{
    if (!form3_) return;
    const QWidget* shown = form3_->scrollArea()->widget();
    // If the image window's scroll area holds no widget, the current size is kept.
    followImageWindow(ws_.image_zoom, shown ? shown->size() : Image0->size(), form3_->scrollPosition());
}

void TForm4::switchSynopsisOff()
{
    // Goes through the click handler so the workspace flag, the menu caption and the timer change
    // together.
    if (ws_.synopsis_on) Synchrwimagewindow1Click();
}

// --- Window placement

int TForm4::mainWindowHeight() const { return mainWindow_->frameGeometry().height(); }

void TForm4::restoreHalfScreen()
{
    // Leaves the maximized state first so the geometry below takes effect.
    showNormal();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int mainHeight = mainWindowHeight();
    setGeometry(screen.x() + screen.width() / 2, screen.y() + mainHeight + 1, screen.width() / 2 - 1,
                screen.height() - mainHeight - 30);
}

void TForm4::Fullscreen1Click()
{
    if (!isMaximized())
        showMaximized();
    else
        restoreHalfScreen();
}

// --- Zoom

void TForm4::Fittoscreen1Click()
{
    // Away from 100% this goes to 100%; at 100% it fits the result to the window's outer size.
    // With no result picture, the zoom simply stays at 100.
    if (ws_.result_zoom != 100) {
        ws_.result_zoom = 100;
        Fittoscreen1->setText("[Fit to window]");
    } else if (!ws_.bmp_result.empty()) {
        Fittoscreen1->setText("[Set to 100%]");
        const QRect outer = frameGeometry();
        ws_.result_zoom = fitZoom(outer.width(), outer.height(), ws_.bmp_result.width(), ws_.bmp_result.height());
    }
    grosskleinr();
}

// Half the change of the displayed size goes to the scroll positions, so the view keeps its
// centre; they are set once the picture has its new size, so they are not cut to the old one.
void TForm4::moveView(double step)
{
    const QSize shown = displayedSize();
    const QPoint at = scrollPosition();
    // Example: a step of 25 with 800 displayed pixels and a scroll position of 100 gives a target
    // of 25 × 800 × 0.005 + 100 = 200.
    const QPoint target(int(roundEven(step * shown.width() * 0.005 + at.x())),
                        int(roundEven(step * shown.height() * 0.005 + at.y())));
    ws_.result_zoom += step;
    grosskleinr();
    setScrollPosition(target);
}

void TForm4::Showfullsize1Click() { moveView(zoomOutStep(ws_.result_zoom)); }

void TForm4::N1Click() { moveView(zoomInStep(ws_.result_zoom)); }

// --- Flip view

void TForm4::Showcomposition1Click()
{
    // The scroll position is kept across the flip.
    const QPoint keep = scrollPosition();
    const QString caption = Showcomposition1->text();
    // The caption names the picture shown now: "Depth map" means the depth map is on screen, so
    // the flip goes to the result, and "Result" means the reverse. A caption holding neither word
    // only redisplays.
    if (caption.contains("map")) {
        setWindowTitle("VELTRAN: Result");
        Showcomposition1->setText(kFlipResult);
        picture_ = ws_.bmp_result;
    } else if (caption.contains("Result")) {
        // Cloning into the result edits the picture shown; keep those edits.
        if (ws_.mouse_tool == 2) ws_.bmp_result = picture_;
        setWindowTitle("VELTRAN: Depth map");
        Showcomposition1->setText(kFlipDepthMap);
        picture_ = ws_.bmp_depthmap;
    }
    grosskleinr();
    setScrollPosition(keep);
}

// A double-click flips only where there is something to flip to: never after averaging (no
// depth map), on Image1 not before any operation either.
void TForm4::Image0DblClick()
{
    // Flips only when the last operation is not 8 and the flip item is enabled.
    if (ws_.last_operation != 8 && Showcomposition1->isEnabled()) Showcomposition1Click();
}

void TForm4::Image1DblClick()
{
    if (ws_.last_operation != 0 && ws_.last_operation != 8 && Showcomposition1->isEnabled()) Showcomposition1Click();
}

// --- Synopsis

void TForm4::Synchrwimagewindow1Click()
{
    if (ws_.synopsis_on) {
        ws_.synopsis_on = false;
        Synchrwimagewindow1->setText("[Synopsis=] OFF");
        if (set_synopsis_timer) set_synopsis_timer(false);
    } else {
        ws_.synopsis_on = true;
        if (set_synopsis_timer) set_synopsis_timer(true);
        Synchrwimagewindow1->setText("[Synopsis=]ON");
        if (redraw_image_window) redraw_image_window();
        followImageWindow();
    }
    // Lets pending events run so the new caption and any redraw appear before this returns.
    toolkit::processEvents();
}

// --- Copying

void TForm4::Copy1Click()
{
    if (picture_.empty()) return;
    // The shown picture becomes the image window's loaded picture, together with its width and
    // height.
    ws_.bmp_load = picture_;
    ws_.load_width = std::uint16_t(picture_.width());
    ws_.load_height = std::uint16_t(picture_.height());
    if (show_load_in_image_window) show_load_in_image_window();
}

void TForm4::Copytoclipboard1Click()
{
    if (picture_.empty()) return;
    QGuiApplication::clipboard()->setImage(toolkit::toQImage(picture_));
}

// --- 3D view

void TForm4::N3Dview1Click()
{
    if (!(ws_.result_ready && ws_.depthmap_ready)) return;
    // The result's width is recorded before the view flips.
    ws_.result_width = ws_.bmp_result.width();
    Image1->raise();
    // The 3D view works from the depth map, so the view flips to it if the result is shown.
    if (Showcomposition1->text().contains("Result")) Showcomposition1Click();
    if (open_3d_dialog) open_3d_dialog();
}

// --- Mouse on the picture

namespace {
// Only the right button, or any button with Ctrl held, acts on the result picture.
bool acts(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    return button == Qt::RightButton || (modifiers & Qt::ControlModifier);
}
}  // namespace

void TForm4::Image0MouseDown(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // A zoom of 0 or below is refused before it is used as a divisor.
    if (!acts(button, modifiers) || ws_.result_zoom <= 0) return;
    const double scale = ws_.result_zoom * 0.01;
    // Control to picture pixels: at zoom 200, x 51 gives 25.5, which rounds to even as 26.
    const int x = int(roundEven(at.x() / scale));
    const int y = int(roundEven(at.y() / scale));
    if (ws_.mouse_tool == 2) {
        if (mouse_routes.erase_outline) mouse_routes.erase_outline();
        // The shown picture is saved for undo before cloning changes it.
        ws_.bmp_undo = picture_;
        if (mouse_routes.clone_target) mouse_routes.clone_target(x, y, true);
    } else if (x >= 0 && y >= 0 && x < picture_.width() && y < picture_.height()) {
        if (mouse_routes.pick_colour) {
            if (picture_.isGrey()) {
                const int g = picture_.grey(x, y);
                mouse_routes.pick_colour(g, g, g);
            } else {
                const Image::Bgr c = picture_.pixel(x, y);
                mouse_routes.pick_colour(c.r, c.g, c.b);
            }
        }
    }
    // With synopsis on, the image window is redrawn and this view follows its zoom and scroll.
    if (ws_.synopsis_on) {
        if (redraw_image_window) redraw_image_window();
        followImageWindow();
    }
}

void TForm4::Image0MouseUp(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!acts(button, modifiers) || ws_.result_zoom <= 0) return;
    const double scale = ws_.result_zoom * 0.01;
    const int x = int(roundEven(at.x() / scale));
    const int y = int(roundEven(at.y() / scale));
    if (ws_.mouse_tool == 2) {
        // Release ends the clone started on press with the same position rounding; tool 10 passes
        // the position to `merge_position` instead.
        if (mouse_routes.clone_target) mouse_routes.clone_target(x, y, false);
    } else if (ws_.mouse_tool == 10) {
        if (mouse_routes.merge_position) mouse_routes.merge_position(x, y);
    }
}

// --- Window events

// The result window stays for the whole run; the user cannot close it.
void TForm4::closeEvent(QCloseEvent* event) { event->ignore(); }

void TForm4::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    update3DViewItem();
}

void TForm4::changeEvent(QEvent* event)
{
    // Acts only when the window becomes active, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The first activation settles the window on its half-screen place.
        if (firstActivation_) {
            firstActivation_ = false;
            restoreHalfScreen();
        }
        // The help page follows this window and the help language number.
        ws_.help_page = "form4_" + std::to_string(ws_.help_language_number) + ".htm";
        // Half the displayed size is stored as the scroll middle, capped at 65535 to fit the
        // 16-bit fields.
        ws_.scroll_mid_x = std::uint16_t(std::min<long long>(roundEven(Image0->width() / 2.0), 65535));
        ws_.scroll_mid_y = std::uint16_t(std::min<long long>(roundEven(Image0->height() / 2.0), 65535));
    }
    QMainWindow::changeEvent(event);
}

void TForm4::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        Copytoclipboard1Click();
    } else if (event->key() == Qt::Key_Escape) {
        // Escape only leaves the maximized state; otherwise it is swallowed.
        if (isMaximized()) restoreHalfScreen();
    } else {
        QMainWindow::keyPressEvent(event);
    }
}

// --- Connections

void connectResultWindow(Workspace& ws, Windows& windows)
{
    TForm4* form4 = windows.form4;
    TForm3* form3 = windows.form3;
    TForm1* form1 = windows.form1;
    form4->setImageWindow(form3);
    form4->redraw_image_window = [form3] { form3->redrawAtZoom(); };
    // The synopsis timer is the main window's Timer2; the result window only switches it on and
    // off.
    form4->set_synopsis_timer = [form1](bool on) {
        if (on)
            form1->Timer2->start();
        else
            form1->Timer2->stop();
    };
    // Copy1Click fills the workspace's loaded picture, then this shows the image window, brings it
    // to the front and redraws it at its zoom.
    form4->show_load_in_image_window = [form3] {
        form3->show();
        form3->raise();
        form3->redrawAtZoom();
    };
}

}  // namespace veltran
