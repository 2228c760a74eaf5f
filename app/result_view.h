// The result window's picture control: shows a picture stretched to the control's size. Only
// the part that needs repainting is scaled, straight from the picture's rows, so scrolling a
// large picture at a high zoom never builds a full-size scaled copy.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "engine/image.h"

namespace veltran {

class ResultView : public QWidget {
    Q_OBJECT
public:
    explicit ResultView(QWidget* parent = nullptr);

    // The picture shown (may be empty); it must outlive the control or be replaced.
    void setPicture(const Image* picture);
    const Image* picture() const { return picture_; }
    // Repaints picture pixels x0 … x1 − 1, y0 … y1 − 1 after they changed.
    void pictureChanged(int x0, int y0, int x1, int y1);
    // The brush ring over the picture (picture pixels), painted onto the screen only, or none.
    void setRing(std::optional<QRect> ring);

    // Mouse events on the picture, in control pixels.
    std::function<void(QMouseEvent*)> on_press;
    std::function<void(QMouseEvent*)> on_release;
    std::function<void(QMouseEvent*)> on_double_click;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect toDisplay(const QRect& pictureRect, int margin) const;
    const Image* picture_ = nullptr;
    std::optional<QRect> ring_;
};

}  // namespace veltran
