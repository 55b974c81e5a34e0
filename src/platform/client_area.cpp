#include "platform/client_area.hpp"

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
    surface_.Resize(viewport()->width(), viewport()->height(),
                    ToRgb(palette().color(QPalette::Window)));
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
    const QRect dirty = surface_.TakeDirtyRect();
    if (!dirty.isEmpty()) viewport()->update(dirty);
}

void ClientArea::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Window));
    painter.drawImage(area.topLeft(), surface_.image(), area);
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    surface_.Resize(viewport()->width(), viewport()->height(),
                    ToRgb(palette().color(QPalette::Window)));
}

} // namespace mirl
