// Stretched display of a picture, repainting only the exposed part.
#include "app/result_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace veltran {

ResultView::ResultView(QWidget* parent) : QWidget(parent)
{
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
    const double sx = double(width()) / pic.width();
    const double sy = double(height()) / pic.height();
    const QRect exposed = event->rect().intersected(rect());
    if (exposed.isEmpty()) return;

    // The picture pixels under the exposed part, with a margin so that smoothing at the edges of
    // the part reads the same neighbours as a paint of the whole control would.
    constexpr int kMargin = 2;
    const int x0 = std::clamp(int(std::floor(exposed.left() / sx)) - kMargin, 0, pic.width() - 1);
    const int y0 = std::clamp(int(std::floor(exposed.top() / sy)) - kMargin, 0, pic.height() - 1);
    const int x1 = std::clamp(int(std::ceil((exposed.right() + 1) / sx)) + kMargin, x0 + 1, pic.width());
    const int y1 = std::clamp(int(std::ceil((exposed.bottom() + 1) / sy)) + kMargin, y0 + 1, pic.height());

    const auto format = pic.isGrey() ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
    const uchar* first = pic.row(y0) + std::size_t(x0) * pic.bytesPerPixel();
    const QImage part(first, x1 - x0, y1 - y0, qsizetype(pic.stride()), format);

    QPainter painter(this);
    painter.setClipRect(exposed);
    // Shrunk pictures are smoothed; enlarged ones show their pixels as blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, sx < 1.0 || sy < 1.0);
    painter.drawImage(QRectF(x0 * sx, y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy), part);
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
