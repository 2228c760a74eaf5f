// Stretched display of a picture, repainting only the exposed part.
#include "app/result_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace veltran {

ResultView::ResultView(QWidget* parent) : QWidget(parent)
{
    // The control is not treated as covering its whole area, so what lies beneath shows wherever
    // paintEvent draws nothing, for example with no picture set.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ResultView::setPicture(const Image* picture)
{
    picture_ = picture;
    update();
}

void ResultView::paintEvent(QPaintEvent* event)
{
    if (!picture_ || picture_->empty() || width() <= 0 || height() <= 0) return;
    const Image& pic = *picture_;
    // Control pixels per picture pixel: a 400-wide control showing a 200-wide picture gives sx 2.
    const double sx = double(width()) / pic.width();
    const double sy = double(height()) / pic.height();
    const QRect exposed = event->rect().intersected(rect());
    if (exposed.isEmpty()) return;

    // The picture pixels under the exposed part, with a margin so that smoothing at the edges of
    // the part reads the same neighbours as a paint of the whole control would.
    constexpr int kMargin = 2;
    // Example with sx 2 and an exposed span from 10 to 29: x0 = floor(10/2) − 2 = 3 and x1 =
    // ceil(30/2) + 2 = 17. Both are clamped to the picture, and x1 stays at least x0 + 1, so the
    // part is never empty.
    const int x0 = std::clamp(int(std::floor(exposed.left() / sx)) - kMargin, 0, pic.width() - 1);
    const int y0 = std::clamp(int(std::floor(exposed.top() / sy)) - kMargin, 0, pic.height() - 1);
    const int x1 = std::clamp(int(std::ceil((exposed.right() + 1) / sx)) + kMargin, x0 + 1, pic.width());
    const int y1 = std::clamp(int(std::ceil((exposed.bottom() + 1) / sy)) + kMargin, y0 + 1, pic.height());

    const auto format = pic.isGrey() ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
    const uchar* first = pic.row(y0) + std::size_t(x0) * pic.bytesPerPixel();
    // The QImage views the picture's rows in place, starting at pixel (x0, y0). The picture's
    // stride steps between rows, so the part needs no copy and must not outlive this paint.
    const QImage part(first, x1 - x0, y1 - y0, qsizetype(pic.stride()), format);

    QPainter painter(this);
    painter.setClipRect(exposed);
    // Shrunk pictures are smoothed; enlarged ones show their pixels as blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, sx < 1.0 || sy < 1.0);
    // The part is drawn over its own picture rectangle scaled to the control, so its pixels land
    // exactly where a paint of the whole picture would put them. The clip limits drawing to the
    // exposed area.
    painter.drawImage(QRectF(x0 * sx, y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy), part);

    if (ring_) {
        // The same self-inverse maroon pen as the image window's figures.
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        QPen pen(QColor(128, 0, 0));
        // The pen is 4 picture pixels wide scaled to the control, and never thinner than 1.
        pen.setWidth(std::max(1, int(std::lround(4 * sx))));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRect& r = *ring_;
        painter.drawEllipse(QRectF(r.left() * sx, r.top() * sy, r.width() * sx, r.height() * sy));
    }
}

QRect ResultView::toDisplay(const QRect& r, int margin) const
{
    if (!picture_ || picture_->empty()) return {};
    const double sx = double(width()) / picture_->width(), sy = double(height()) / picture_->height();
    // Floors the position and ceils the size, then widens the rectangle by the margin on every
    // side plus one pixel, so rounding never leaves a changed pixel outside the repainted area.
    return QRect(int(std::floor(r.left() * sx)) - margin, int(std::floor(r.top() * sy)) - margin,
                 int(std::ceil(r.width() * sx)) + 2 * margin + 1, int(std::ceil(r.height() * sy)) + 2 * margin + 1);
}

void ResultView::pictureChanged(int x0, int y0, int x1, int y1)
{
    // Empty or inverted ranges repaint nothing. The margin of 2 matches paintEvent's smoothing
    // margin.
    if (x0 < x1 && y0 < y1) update(toDisplay(QRect(x0, y0, x1 - x0, y1 - y0), 2));
}

void ResultView::setRing(std::optional<QRect> ring)
{
    const double sx = picture_ && !picture_->empty() ? double(width()) / picture_->width() : 1;
    const int margin = std::max(1, int(std::lround(4 * sx))) + 2;
    // The old ring's area is repainted without the ring and the new one with it. The margin covers
    // the pen's width plus 2: at sx 1.5 the pen is 6, so the margin is 8.
    if (ring_) update(toDisplay(*ring_, margin));
    ring_ = ring;
    if (ring_) update(toDisplay(*ring_, margin));
}

void ResultView::mousePressEvent(QMouseEvent* event)
{
    if (on_press) on_press(event);
}

void ResultView::mouseReleaseEvent(QMouseEvent* event)
{
    if (on_release) on_release(event);
}

void ResultView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (on_double_click) on_double_click(event);
}

}  // namespace veltran
