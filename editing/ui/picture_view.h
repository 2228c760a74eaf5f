// The image window's picture control: paints the visible part of the picture scaled to its
// displayed size, and over it the selection rectangle and the brush outlines. Those figures
// are painted with the self-inverse maroon pen onto the screen only, never into the pixels.
#pragma once

#include <QLine>
#include <QWidget>
#include <optional>
#include <vector>

#include "editing/outline.h"
#include "engine/image.h"

namespace veltran {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    // The picture to show; the view keeps the pointer and never owns or changes the picture.
    // Whoever changes its pixels tells the view (pictureChanged), since small zooms are painted
    // from reductions of it that the view keeps.
    void setPicture(const Image* picture);
    // The whole picture changed (content or size).
    void pictureReplaced();
    // Displayed size of the whole picture (the widget's size).
    void setDisplayedSize(QSize size);

    // Selection rectangle from corner p1 to corner p2 in picture pixels, or none.
    void setSelection(std::optional<QLine> corners);
    std::optional<QLine> selection() const { return selection_; }
    void setFigures(std::vector<outline::Figure> figures);
    const std::vector<outline::Figure>& figures() const { return figures_; }

    // Repaints the display of picture pixels x0 … x1 − 1, y0 … y1 − 1 after they changed.
    void pictureChanged(int x0, int y0, int x1, int y1);

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scaleX() const;
    double scaleY() const;
    // Display rectangle covering picture rectangle (x0, y0)–(x1, y1) plus `margin` display pixels.
    QRect toDisplay(double x0, double y0, double x1, double y1, int margin) const;
    int penWidth() const;
    void updateCorners(const QLine& corners);
    void updateFigure(const outline::Figure& f);
    // Reduction n of the picture (1: half size, 2: quarter, …), made when first needed.
    const Image& reduction(int n);

    const Image* picture_ = nullptr;
    std::vector<Image> reductions_;  // [0] half size, [1] quarter size, …
    std::optional<QLine> selection_;
    std::vector<outline::Figure> figures_;
};

}  // namespace veltran
