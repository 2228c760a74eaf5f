// The mouse on the image window's picture: pixel read-out, selection rectangle, colour pick,
// brush outline, the tools' own handlers, dropped list entries, panning and wheel zoom.
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "editing/selection.h"
#include "editing/ui/image_window.h"
#include "editing/ui/picture_view.h"
#include "editing/viewing.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"

namespace veltran {

namespace {
// What a list box puts on a drag of its entries.
const char* const kListEntryMime = "application/x-qabstractitemmodeldatalist";

// Tools whose outline follows the mouse, and tools whose stroke starts like the paintbrush's.
bool followsWithOutline(int tool) { return tool == 1 || tool == 2 || tool == 3 || tool == 6 || tool == 7 || tool == 9; }
// Tool 10 starts a stroke like the paintbrush but has no following outline; tools 2 and 3 show an
// outline but skip the stroke start.
bool startsLikePaintbrush(int tool) { return tool == 1 || tool == 6 || tool == 7 || tool == 9 || tool == 10; }

// Reads only the first row/column pair of the dragged entries. Empty or malformed data fails the
// stream status check and gives −1.
int draggedRow(const QMimeData* data)
{
    QByteArray bytes = data->data(kListEntryMime);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    int row = -1, column = -1;
    stream >> row >> column;
    return stream.status() == QDataStream::Ok ? row : -1;
}
}  // namespace

// Mouse events on the picture are consumed and run through runCommand. Paint events pass on after
// scheduling the synopsis. On the viewport, only a Ctrl+vertical wheel turn zooms and is consumed;
// a plain wheel scrolls as usual.
bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // The second press of a double click is handled as an ordinary press.
        case QEvent::MouseButtonDblClick:  // the second press of a double click
            toolkit::runCommand([&] { mouseDown(static_cast<QMouseEvent*>(event)); });
            return true;
        case QEvent::MouseMove:
            toolkit::runCommand([&] { mouseMove(static_cast<QMouseEvent*>(event)); });
            return true;
        case QEvent::MouseButtonRelease:
            toolkit::runCommand([&] { mouseUp(static_cast<QMouseEvent*>(event)); });
            return true;
        case QEvent::Paint:
            scheduleSynopsis();
            break;
        default:
            break;
        }
    } else if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if ((wheel->modifiers() & Qt::ControlModifier) && wheel->angleDelta().y() != 0) {
            const double step = wheel->angleDelta().y() > 0 ? viewing::zoomInStep(ws_.image_zoom)
                                                            : viewing::zoomOutStep(ws_.image_zoom);
            // Zooms about the cursor position in viewport coordinates.
            zoomAt(step, wheel->position().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Floors the widget position, then converts each axis to picture pixels at the current zoom.
QPoint TForm3::picturePoint(QMouseEvent* event) const
{
    const QPointF p = event->position();
    return {viewing::pictureCoordinate(std::floor(p.x()), ws_.image_zoom),
            viewing::pictureCoordinate(std::floor(p.y()), ws_.image_zoom)};
}

void TForm3::mouseDown(QMouseEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Middle button with Ctrl counts as the right button, below.
    if (event->button() == Qt::MiddleButton && !ctrl) {
        // Middle button without Ctrl pans the view.
        panning_ = true;
        panFrom_ = event->globalPosition().toPoint();
        Image1->setCursor(Qt::ClosedHandCursor);
        return;
    }
    // Any other press stops form1's timer, when that callback is connected.
    if (stopSlideShow) stopSlideShow();
    const QPoint pt = picturePoint(event);
    const int x = pt.x(), y = pt.y(), tool = ws_.mouse_tool;
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton || (event->button() == Qt::MiddleButton && ctrl);
    if (left) {
        if (tool == 0) {
            // A drawn selection is removed before a new one starts at the press point.
            if (selection::drawn(state_)) clearselection();
            selection::start(state_, x, y, picture_.width(), picture_.height());
            showSelection();
            setWindowTitle(QString::fromStdString(selection::startCaption(state_)));
            // Refreshes the Edit menu, since Crop depends on the selection.
            FormShow();
        } else {
            // The picture is kept for Undo before the stroke, and the outline is redrawn at the
            // press point.
            if (startsLikePaintbrush(tool)) {
                kreisweg();
                ws_.bmp_undo = picture_;
                drawoutline(x, y, state_.brush_size);
            }
            if (tools_[tool].leftDown) tools_[tool].leftDown(x, y);
        }
    } else if (right) {
        // Rectangle and paintbrush pick the colour under the cursor; other tools get their own
        // right-press handler.
        if (tool == 0 || tool == 1)
            pickColour(x, y);
        else if (tools_[tool].rightDown)
            tools_[tool].rightDown(x, y);
    }
    if (ws_.synopsis_on) malgrossklein(ws_.image_zoom);
}

void TForm3::mouseMove(QMouseEvent* event)
{
    if (panning_) {
        // The view moves against the mouse: moving 10 px right lowers the scroll position by 10,
        // so the picture follows the hand.
        const QPoint now = event->globalPosition().toPoint(), d = now - panFrom_;
        panFrom_ = now;
        setScrollPosition(scrollPosition() - d);
        return;
    }
    const QPoint pt = picturePoint(event);
    const int x = pt.x(), y = pt.y(), tool = ws_.mouse_tool;
    setWindowTitle(QString::fromStdString(viewing::readoutCaption(picture_, x, y)));
    if (followsWithOutline(tool)) drawoutline(x, y, state_.brush_size);
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    // Dragging continues with the left button held, or with Ctrl alone and no button.
    if (!leftHeld && !(event->modifiers() & Qt::ControlModifier)) return;
    if (tool == 0) {
        selection::drag(state_, x, y, ws_.crop_ratio, picture_.width(), picture_.height());
        showSelection();
        setWindowTitle(QString::fromStdString(selection::dragCaption(state_)));
        FormShow();
        // Dragging past the visible part scrolls the picture along.
        if (leftHeld) scroll_->ensureVisible(int(event->position().x()), int(event->position().y()), 0, 0);
    } else if (tools_[tool].move) {
        tools_[tool].move(x, y);
    }
}

void TForm3::mouseUp(QMouseEvent* event)
{
    // Releasing after a pan only ends the pan; the tools see nothing of it.
    if (panning_) {
        panning_ = false;
        Image1->unsetCursor();
        return;
    }
    const QPoint pt = picturePoint(event);
    // Stored before the tool's up handler runs, so that handler can read this click.
    state_.last_click_x = pt.x();
    state_.last_click_y = pt.y();
    const int tool = ws_.mouse_tool;
    if (tool == 10) state_.guide_x = -1;
    if (tools_[tool].up) tools_[tool].up(pt.x(), pt.y());
}

void TForm3::pickColour(int x, int y)
{
    // Presses outside the picture pick nothing.
    if (x < 0 || y < 0 || x >= picture_.width() || y >= picture_.height()) return;
    const Image::Bgr c = picture_.pixel(x, y);
    emit colourPicked(QColor(c.r, c.g, c.b));
}

// ---------------------------------------------------------------- figures over the picture

void TForm3::showSelection()
{
    // Draws the selection only while one is drawn; otherwise it clears the view's rectangle.
    if (selection::drawn(state_))
        Image1->setSelection(QLine(state_.sel_x0, state_.sel_y0, state_.sel_x1, state_.sel_y1));
    else
        Image1->setSelection(std::nullopt);
}

void TForm3::clearselection()
{
    // Without a drawn selection, the call returns before the view or the menu are touched.
    if (!selection::drawn(state_)) return;
    selection::clear(state_);
    showSelection();
    refreshEditMenu();
}

void TForm3::showOutline(const outline::Shown& shown)
{
    Image1->setFigures(shown.picture);
    if (resultOutline) resultOutline(shown.result);
}

// Clears the figures only when outline::erase reports that something was shown; the empty Shown
// clears both picture and result outlines.
void TForm3::kreisweg()
{
    if (outline::erase(state_)) showOutline({});
}

void TForm3::drawoutline(int x, int y, int r)
{
    const outline::Context c{ws_.mouse_tool, ws_.synopsis_on, picture_.width(), picture_.height()};
    showOutline(outline::draw(state_, x, y, r, c));
}

// ---------------------------------------------------------------- dropped list entries

void TForm3::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts only list-entry drags, and only while a list is connected to show them.
    if (event->mimeData()->hasFormat(kListEntryMime) && list.show) event->acceptProposedAction();
}

void TForm3::dropEvent(QDropEvent* event)
{
    const int row = draggedRow(event->mimeData());
    if (row < 0 || !list.show) return;
    event->acceptProposedAction();
    // The midpoint is kept before the dropped entry replaces the picture.
    keepmidpoint();
    toolkit::runCommand([&] { list.show(row); });
    if (ws_.synopsis_on) malgrossklein(ws_.image_zoom);
}

}  // namespace veltran
