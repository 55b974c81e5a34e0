#include "mirl/platform/client_area.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace mirl {

namespace {

Rgb ToRgb(const QColor& colour) {
    return Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
               static_cast<std::uint8_t>(colour.blue())};
}

} // namespace

ClientArea::ClientArea(QWidget* parent)
    : QScrollArea(parent), surface_(1, 1, ToRgb(palette().color(QPalette::Window))) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    FitSurface();
}

void ClientArea::SetContent(QWidget* content) {
    setWidget(content);
    // QScrollArea makes its widget fill its background; this one must let the surface through.
    content->setAutoFillBackground(false);
}

QSize ClientArea::ClientSize() const {
    if (isVisible()) return viewport()->size();
    return maximumViewportSize();
}

void ClientArea::ShowDrawing() {
    // The panels and the status line lie far apart: repainting their bounding box would repaint
    // every control between them, so only the drawn rectangles are repainted.
    const QRegion dirty = surface_.TakeDirtyRegion();
    if (!dirty.isEmpty()) viewport()->update(dirty);
}

void ClientArea::ClearSurface() {
    const Rgb brush = surface_.BrushColour();
    surface_.SetBrushColour(ToRgb(palette().color(QPalette::Window)));
    surface_.FillRect(0, 0, surface_.width(), surface_.height());
    surface_.SetBrushColour(brush);
}

void ClientArea::SetSurfaceLimit(QSize limit) {
    surfaceLimit_ = limit;
    FitSurface();
}

void ClientArea::FitSurface() {
    const QSize size = viewport()->size().boundedTo(surfaceLimit_);
    surface_.Resize(size.width(), size.height(), ToRgb(palette().color(QPalette::Window)));
}

void ClientArea::paintEvent(QPaintEvent* event) {
    // The surface covers the viewport up to its limit; copy just the rectangles asked for, and
    // show the window colour where a viewport larger than the limit has no surface.
    QPainter painter(viewport());
    const QImage& image = surface_.image();
    for (const QRect& area : event->region()) {
        const QRect onSurface = area.intersected(image.rect());
        if (!onSurface.isEmpty()) painter.drawImage(onSurface.topLeft(), image, onSurface);
        if (onSurface != area) {
            for (const QRect& rest : QRegion(area).subtracted(onSurface)) {
                painter.fillRect(rest, palette().color(QPalette::Window));
            }
        }
    }
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    FitSurface();
}

} // namespace mirl
