// The image window's life, placement, zoom and scrolling, keys, and the pictures it shows.
#include "editing/ui/image_window.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "editing/selection.h"
#include "editing/ui/picture_view.h"
#include "editing/viewing.h"
#include "engine/errors.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"
#include "toolkit/platform.h"
#include "toolkit/shellwindow.h"

namespace veltran {

namespace {
// The workspace keeps scroll values as 16-bit numbers, so positions are clamped rather than
// wrapped: −5 becomes 0 and 70000 becomes 65535.
std::uint16_t asScrollMid(int position) { return std::uint16_t(std::clamp(position, 0, 65535)); }

// True only when the clipboard has MIME data and that data holds an image; only
// refreshClipboardState calls it, and it caches the answer in clipboardHasImage_.
bool clipboardImage()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}
}  // namespace

// With no parent this is a top-level window. Both the picture view and the scroll viewport send
// their events through this window's eventFilter.
TForm3::TForm3(Workspace& ws, QWidget* mainWindow) : QMainWindow(nullptr), ws_(ws), mainWindow_(mainWindow)
{
    setObjectName("TForm3");
    setWindowTitle("VELTRAN - Selected  I m a g e");
    // No close box: the window lives as long as the program (a close request is refused too).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ScrollBox1");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setAlignment(Qt::AlignCenter);
    Image1 = new PictureView;
    // The view draws from picture_ through this pointer. Code that changes picture_ must then call
    // pictureChanged so that the view repaints.
    Image1->setPicture(&picture_);
    Image1->installEventFilter(this);
    scroll_->setWidget(Image1);
    scroll_->viewport()->installEventFilter(this);
    setCentralWidget(scroll_);
    // The window and the viewport take the main window's background colour, so the margin around a
    // small centred picture matches it.
    const QColor colour = mainWindow->palette().color(QPalette::Window);
    toolkit::setWindowColour(this, colour);
    toolkit::setWindowColour(scroll_->viewport(), colour);
    setAcceptDrops(true);

    buildMenus();
    // The Edit menu asks whether the clipboard holds a picture after every selection change;
    // asking the window system each time would stall dragging, so the answer is kept here.
    refreshClipboardState();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        refreshClipboardState();
        refreshEditMenu();
    });

    // Left half of the screen below the main window (one pixel wider than the standard place
    // that the first activation applies).
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int mainHeight = mainWindow->frameGeometry().height();
    // Example: on an available screen of 1920×1040 at the origin, with a main window 120 high,
    // this gives x 2, y 121, width 960 and height 890.
    setGeometry(screen.x() + 2, screen.y() + mainHeight + 1, screen.width() / 2, screen.height() - mainHeight - 30);

    // The window starts with mouse tool 0 and no selection. Its empty view is then sized for the
    // current image_zoom.
    ws_.mouse_tool = 0;
    selection::clear(state_);
    state_.outline_radius = -1;
    state_.guide_x = state_.guide_y = -1;
    malgrossklein(ws_.image_zoom);
}

TForm3::~TForm3() = default;

// ---------------------------------------------------------------- placement and life

void TForm3::applyStandardGeometry()
{
    // This is the same rectangle as the constructor's, except the width is one pixel less.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int mainHeight = mainWindow_->frameGeometry().height();
    const QRect outer(screen.x() + 2, screen.y() + mainHeight + 1, screen.width() / 2 - 1,
                      screen.height() - mainHeight - 30);
    // The window leaves the maximised state first, so the frame and client rectangles measured
    // below are the normal ones.
    if (isMaximized()) showNormal();
    // Place the outer frame; the client area is what remains inside the frame's borders.
    const QRect frame = frameGeometry(), client = geometry();
    // The border widths are the gaps between the frame and the client area, e.g. frame left 10 and
    // client left 18 give a left border of 8. setGeometry takes client coordinates, so the borders
    // are removed from the wanted outer rectangle.
    const QMargins borders(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    setGeometry(outer.marginsRemoved(borders));
}

void TForm3::Fullscreen1Click()
{
    if (!isMaximized())
        showMaximized();
    else
        applyStandardGeometry();
}

// A close request is always ignored, so this window never closes by request.
void TForm3::closeEvent(QCloseEvent* event) { event->ignore(); }

void TForm3::changeEvent(QEvent* event)
{
    // This only acts when the window gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (firstActivation_) {
            // Maximising and restoring once lands on the standard place.
            firstActivation_ = false;
            applyStandardGeometry();
        }
        // The stored scroll values are reset to half the loaded picture size, rounded by
        // viewing::roundToInt and clamped to 16 bits.
        ws_.scroll_mid_x = asScrollMid(viewing::roundToInt(ws_.load_width / 2.0));
        ws_.scroll_mid_y = asScrollMid(viewing::roundToInt(ws_.load_height / 2.0));
        // Example: help language number 2 gives "form3_2.htm".
        ws_.help_page = "form3_" + std::to_string(ws_.help_language_number) + ".htm";
    }
    QMainWindow::changeEvent(event);
}

void TForm3::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // While synopsis is on, every resize hands the view to the result window again.
    if (ws_.synopsis_on) malgrossklein(ws_.image_zoom);
}

void TForm3::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

QSize TForm3::outerSize() const { return frameGeometry().size(); }

// ---------------------------------------------------------------- zoom and scrolling

QPoint TForm3::scrollPosition() const
{
    return {scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value()};
}

void TForm3::setScrollPosition(QPoint position)
{
    scroll_->horizontalScrollBar()->setValue(position.x());
    scroll_->verticalScrollBar()->setValue(position.y());
}

QSize TForm3::displayedSize() const { return Image1->size(); }

// Despite its name, this stores the current scroll bar values, not a centre, as scroll_mid_x/y.
// malpos and Fitscreen1Click read them to work out the scroll after a zoom change.
void TForm3::keepmidpoint()
{
    const QPoint p = scrollPosition();
    ws_.scroll_mid_x = asScrollMid(p.x());
    ws_.scroll_mid_y = asScrollMid(p.y());
}

void TForm3::redrawAtZoom() { malgrossklein(ws_.image_zoom); }

void TForm3::malgrossklein(double zoom) { malgrossklein(zoom, std::nullopt); }

// This updates the zoom menu captions, resizes the view for the zoom with viewing::displayedSize
// and refreshes the Edit menu. It then sets the optional scroll and stores the final scroll
// values. With synopsis on, it also passes zoom, size and scroll to the result window.
void TForm3::malgrossklein(double zoom, std::optional<QPoint> scrollAfter)
{
    action("N1001")->setText(QString::fromStdString(viewing::zoomText(zoom)));
    action("Fitscreen1")->setText(zoom == 100 ? "[Fit to window]" : "[Set to 100%]");
    const viewing::Size shown = viewing::displayedSize(zoom, {picture_.width(), picture_.height()});
    Image1->setDisplayedSize(QSize(shown.width, shown.height));
    refreshEditMenu();
    // The scroll bars take their new range with the new size; only then can a position be set.
    if (scrollAfter) setScrollPosition(*scrollAfter);
    // The values are stored after any scroll is set, so they hold the final position.
    keepmidpoint();
    if (ws_.synopsis_on) {
        ws_.result_zoom = zoom;
        if (followInResult) followInResult({zoom, displayedSize(), scrollPosition()});
    }
}

void TForm3::scheduleSynopsis()
{
    // A repaint re-applies the zoom for the result window; never from inside the paint itself.
    if (!ws_.synopsis_on || synopsisPending_) return;
    // The flag folds repeated repaints into one queued call. The zero-delay timer runs it after
    // the current event, outside the paint.
    synopsisPending_ = true;
    QTimer::singleShot(0, this, [this] {
        synopsisPending_ = false;
        // Synopsis is checked again because it may have been turned off before the timer fires.
        if (ws_.synopsis_on) malgrossklein(ws_.image_zoom);
    });
}

// The target scroll is computed from the stored values while image_zoom still holds the old zoom;
// only then is the step added.
void TForm3::malpos(double step)
{
    keepmidpoint();
    const QPoint after(viewing::stepScroll(step, ws_.load_width, ws_.scroll_mid_x),
                       viewing::stepScroll(step, ws_.load_height, ws_.scroll_mid_y));
    ws_.image_zoom += step;
    malgrossklein(ws_.image_zoom, after);
}

// This toggles between 100 % and the zoom that fits the outer window. A picture of zero width or
// height keeps its zoom and is only redrawn.
void TForm3::Fitscreen1Click()
{
    keepmidpoint();
    std::optional<QPoint> after;
    if (ws_.image_zoom != 100) {
        // The stored scroll values at the old zoom are converted to the matching scroll at 100 %.
        after = QPoint(viewing::hundredPercentScroll(ws_.scroll_mid_x, ws_.image_zoom),
                       viewing::hundredPercentScroll(ws_.scroll_mid_y, ws_.image_zoom));
        ws_.image_zoom = 100;
        action("Fitscreen1")->setText("[Fit to window]");
    } else if (ws_.load_width > 0 && ws_.load_height > 0) {
        action("Fitscreen1")->setText("[Set to 100%]");
        const QSize outer = outerSize();
        ws_.image_zoom = viewing::fitZoom({outer.width(), outer.height()}, {ws_.load_width, ws_.load_height});
    }
    malgrossklein(ws_.image_zoom, after);
    // The values are stored again, since fitting passes no scroll and the view may have moved.
    keepmidpoint();
}

void TForm3::Showfullsize1Click()
{
    // viewing::zoomOutStep gives the step; a zero step leaves the zoom unchanged.
    const double step = viewing::zoomOutStep(ws_.image_zoom);
    if (step != 0) malpos(step);
}

void TForm3::N1Click()
{
    const double step = viewing::zoomInStep(ws_.image_zoom);
    // Zooming in only happens when viewing::zoomFits accepts the new zoom for this picture's size.
    if (viewing::zoomFits(ws_.image_zoom + step, {picture_.width(), picture_.height()})) malpos(step);
}

void TForm3::zoomAt(double step, QPoint viewportPos)
{
    // Ctrl+wheel: the zoom steps of "[ - ]" and "[+]", keeping the picture point under the
    // mouse where it is.
    const double zoom = ws_.image_zoom + step;
    if (step == 0 || !viewing::zoomFits(zoom, {picture_.width(), picture_.height()})) return;
    // The mouse offset from the view's origin is scaled by the zoom ratio; subtracting the mouse
    // position gives the new scroll. Example: view at (0,0), mouse at (200,100), zoom 100→200
    // gives under (400,200) and scroll (200,100), so the same picture point stays under the mouse.
    const QPointF under = QPointF(viewportPos - Image1->pos()) * (zoom / ws_.image_zoom);
    ws_.image_zoom = zoom;
    malgrossklein(zoom, (under - QPointF(viewportPos)).toPoint());
}

void TForm3::applyLoadZoom()
{
    const QSize outer = outerSize();
    // The zoom is chosen by viewing::loadZoom from the window's outer size and the loaded picture
    // size.
    ws_.image_zoom = viewing::loadZoom({outer.width(), outer.height()}, {ws_.load_width, ws_.load_height});
    action("Fitscreen1")->setText(ws_.image_zoom != 100 ? "[Set to 100%]" : "[Fit to screen]");
}

// ---------------------------------------------------------------- pictures

void TForm3::setPicture(const Image& picture)
{
    kreisweg();
    picture_ = picture;
    ws_.load_width = std::uint16_t(picture_.width());
    ws_.load_height = std::uint16_t(picture_.height());
    // A selection of the previous picture may lie outside this one.
    const auto a = selection::area(state_);
    // The selection is cleared only when its far corner lies beyond the new picture. Example: x1
    // 800 on a 640-wide picture clears it, while x1 640 keeps it.
    if (a.x1 > picture_.width() || a.y1 > picture_.height()) selection::clear(state_);
    showSelection();
    Image1->pictureReplaced();
}

void TForm3::showEntry(const Image& picture, const QString& fileName)
{
    keepmidpoint();
    // The scroll is read before show() and the new picture change the view. malgrossklein restores
    // it once the scroll ranges fit the new size.
    const QPoint keep = scrollPosition();
    show();
    setPicture(picture);
    setWindowTitle("VELTRAN: I m a g e  " + fileName);
    malgrossklein(ws_.image_zoom, keep);
}

void TForm3::showPicture(const Image& picture)
{
    const QPoint keep = scrollPosition();
    setPicture(picture);
    malgrossklein(ws_.image_zoom, keep);
}

void TForm3::showStartEntry(const QString& fileName)
{
    // A first file that cannot be read leaves the window empty; clicking its entry reports why.
    try {
        // With no loadimage hook, whatever bmp_load already holds is shown.
        if (loadimage) loadimage(fileName);
    } catch (const UserError&) {
        // Only UserError is caught here, and the window stays as it was; any other exception
        // passes on to the caller.
        return;
    }
    applyLoadZoom();
    // The result window's zoom starts equal to the image window's.
    ws_.result_zoom = ws_.image_zoom;
    setPicture(ws_.bmp_load);
    setWindowTitle("VELTRAN: I m a g e  " + fileName);
    malgrossklein(ws_.image_zoom);
}

void TForm3::pictureChanged() { Image1->pictureReplaced(); }

void TForm3::pictureChanged(int x0, int y0, int x1, int y1) { Image1->pictureChanged(x0, y0, x1, y1); }

// ---------------------------------------------------------------- keys and clipboard

void TForm3::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+C copies and Ctrl+V pastes. Esc only leaves the maximised state. Space starts the slide
    // show. Any other key goes to QMainWindow.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() == Qt::Key_C) {
        copyToClipboard();
    } else if (ctrl && event->key() == Qt::Key_V) {
        pasteAtFullSize();
    } else if (event->key() == Qt::Key_Escape) {
        if (isMaximized()) applyStandardGeometry();
    } else if (event->key() == Qt::Key_Space) {
        if (startSlideShow) startSlideShow();
    } else {
        QMainWindow::keyPressEvent(event);
    }
}

void TForm3::refreshClipboardState() { clipboardHasImage_ = clipboardImage(); }

void TForm3::copyToClipboard()
{
    // An empty picture puts nothing on the clipboard.
    if (!picture_.empty()) QGuiApplication::clipboard()->setImage(toolkit::toQImage(picture_));
}

void TForm3::pasteAtFullSize()
{
    // The cached flag is checked first, so the window system is asked for the image only after a
    // change announced one. A null image still aborts.
    if (!clipboardHasImage_) return;
    const QImage pasted = QGuiApplication::clipboard()->image();
    if (pasted.isNull()) return;
    toolkit::runCommand([&] {
        Image picture = toolkit::fromQImage(pasted);
        keepmidpoint();
        ws_.image_zoom = 100;
        // The zoom is set to 100 and the view redrawn both before and after the picture is
        // replaced, so the second call sizes the view for the pasted picture.
        malgrossklein(100);
        setPicture(picture);
        malgrossklein(100);
    });
}

// With a usable selection, the stored corners take the normalised area values, and the area's copy
// goes to bmp_scratch (toKeep) or to the clipboard. The selection then shrinks to its first
// corner. Without a usable selection, the whole picture goes to the clipboard whatever toKeep
// says.
void TForm3::Copyselection(bool toKeep)
{
    if (selection::usable(state_)) {
        const selection::Area a = selection::area(state_);
        state_.sel_x0 = a.x0;
        state_.sel_y0 = a.y0;
        state_.sel_x1 = a.x1;
        state_.sel_y1 = a.y1;
        Image copy = selection::copyArea(picture_, a);
        if (toKeep)
            ws_.bmp_scratch = std::move(copy);
        else
            QGuiApplication::clipboard()->setImage(toolkit::toQImage(copy));
        state_.sel_x1 = state_.sel_x0;
        state_.sel_y1 = state_.sel_y0;
        showSelection();
        refreshEditMenu();
    } else {
        clearselection();
        copyToClipboard();
    }
}

}  // namespace veltran
