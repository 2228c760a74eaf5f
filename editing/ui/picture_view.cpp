// Painting the picture scaled, only where it is exposed, and the figures over it.
#include "editing/ui/picture_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "editing/display_reduction.h"
#include "toolkit/platform.h"

namespace veltran {

namespace {
// The figures' pen: maroon, combined with the screen as not-xor, so it shows on any colour.
const QColor kMaroon(128, 0, 0);
constexpr int kPenPixels = 4;  // pen width in picture pixels
}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setObjectName("Image1");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(0, 0);
}

void PictureView::setPicture(const Image* picture)
{
    picture_ = picture;
    pictureReplaced();
}

void PictureView::pictureReplaced()
{
    reductions_.clear();
    update();
}

const Image& PictureView::reduction(int n)
{
    while (int(reductions_.size()) < n) {
        const Image& from = reductions_.empty() ? *picture_ : reductions_.back();
        Image half;
        halveForDisplay(from, half);
        reductions_.push_back(std::move(half));
    }
    return reductions_[std::size_t(n) - 1];
}

void PictureView::setDisplayedSize(QSize size)
{
    if (size == this->size()) return;
    resize(size);
    update();
}

double PictureView::scaleX() const
{
    return picture_ && picture_->width() > 0 ? double(width()) / picture_->width() : 1.0;
}

double PictureView::scaleY() const
{
    return picture_ && picture_->height() > 0 ? double(height()) / picture_->height() : 1.0;
}

int PictureView::penWidth() const { return std::max(1, int(std::lround(kPenPixels * scaleX()))); }

QRect PictureView::toDisplay(double x0, double y0, double x1, double y1, int margin) const
{
    const double sx = scaleX(), sy = scaleY();
    const int left = int(std::floor(std::min(x0, x1) * sx)) - margin;
    const int top = int(std::floor(std::min(y0, y1) * sy)) - margin;
    const int right = int(std::ceil(std::max(x0, x1) * sx)) + margin;
    const int bottom = int(std::ceil(std::max(y0, y1) * sy)) + margin;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void PictureView::updateCorners(const QLine& c)
{
    // Only the four edges change; repainting the inside would rescale pixels for nothing.
    const int m = penWidth() + 1;
    QRegion r;
    r += toDisplay(c.x1(), c.y1(), c.x2(), c.y1(), m);
    r += toDisplay(c.x1(), c.y2(), c.x2(), c.y2(), m);
    r += toDisplay(c.x1(), c.y1(), c.x1(), c.y2(), m);
    r += toDisplay(c.x2(), c.y1(), c.x2(), c.y2(), m);
    update(r);
}

void PictureView::updateFigure(const outline::Figure& f) { update(toDisplay(f.x0, f.y0, f.x1, f.y1, penWidth() + 1)); }

void PictureView::setSelection(std::optional<QLine> corners)
{
    if (corners == selection_) return;
    if (selection_) updateCorners(*selection_);
    selection_ = corners;
    if (selection_) updateCorners(*selection_);
}

void PictureView::setFigures(std::vector<outline::Figure> figures)
{
    if (figures == figures_) return;
    for (const auto& f : figures_) updateFigure(f);
    figures_ = std::move(figures);
    for (const auto& f : figures_) updateFigure(f);
}

void PictureView::pictureChanged(int x0, int y0, int x1, int y1)
{
    // Carry the change down through the reductions made so far.
    const Image* from = picture_;
    int fx0 = x0, fy0 = y0, fx1 = x1, fy1 = y1;
    for (Image& half : reductions_) {
        halveForDisplay(*from, half, fx0, fy0, fx1, fy1);
        fx0 /= 2;
        fy0 /= 2;
        fx1 = (fx1 + 1) / 2;
        fy1 = (fy1 + 1) / 2;
        from = &half;
    }
    update(toDisplay(x0, y0, x1, y1, 2));
}

void PictureView::paintEvent(QPaintEvent* event)
{
    if (!picture_ || picture_->empty() || width() <= 0 || height() <= 0) return;
    QPainter p(this);
    const QRect exposed = event->rect() & rect();
    p.setClipRect(exposed);

    // Shrunk far, the picture is painted from the reduction closest above the displayed size,
    // so every screen pixel still averages the pixels it covers.
    const double sx = scaleX(), sy = scaleY();
    int n = 0;
    while (std::min(sx, sy) * double(2 << n) <= 1.0) ++n;
    const Image& source = n > 0 ? reduction(n) : *picture_;
    const double lx = sx * double(1 << n), ly = sy * double(1 << n);  // display pixels per source pixel

    // Scale only the source pixels under the exposed area (with a margin for the smooth
    // filter's neighbours, so the edges of separately painted strips match).
    const int pw = source.width(), ph = source.height();
    const int x0 = std::max(0, int(std::floor(exposed.left() / lx)) - 2);
    const int y0 = std::max(0, int(std::floor(exposed.top() / ly)) - 2);
    const int x1 = std::min(pw, int(std::ceil((exposed.right() + 1) / lx)) + 2);
    const int y1 = std::min(ph, int(std::ceil((exposed.bottom() + 1) / ly)) + 2);
    if (x1 > x0 && y1 > y0) {
        // Shrunk views are filtered; enlarged ones show the pixels as sharp squares.
        p.setRenderHint(QPainter::SmoothPixmapTransform, lx < 1.0 || ly < 1.0);
        p.drawImage(QRectF(x0 * lx, y0 * ly, (x1 - x0) * lx, (y1 - y0) * ly), toolkit::displayView(source),
                    QRectF(x0, y0, x1 - x0, y1 - y0));
    }

    if (!selection_ && figures_.empty()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QPen pen(kMaroon);
    pen.setWidth(penWidth());
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (selection_) {
        const QLine& c = *selection_;
        p.drawRect(QRectF(QPointF(c.x1() * sx, c.y1() * sy), QPointF(c.x2() * sx, c.y2() * sy)).normalized());
    }
    for (const auto& f : figures_) {
        const QPointF a(f.x0 * sx, f.y0 * sy), b(f.x1 * sx, f.y1 * sy);
        if (f.kind == outline::Figure::Kind::Line)
            p.drawLine(a, b);
        else
            p.drawEllipse(QRectF(a, b).normalized());
    }
}

}  // namespace veltran
