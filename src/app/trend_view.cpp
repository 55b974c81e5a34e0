#include "mirl/app/trend_view.hpp"

#include <QPaintEvent>
#include <QPainter>

namespace mirl {

namespace {

/// The strip charts' size when the window opens, pixels.
constexpr QSize kStartSize{720, 560};

} // namespace

TrendView::TrendView(TrendChartSource source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), canvas_(kStartSize) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMinimumSize(240, 180);
}

QSize TrendView::sizeHint() const {
    return kStartSize;
}

void TrendView::Refresh() {
    if (!isVisible()) return;
    const QRegion changed = canvas_.Draw(source_());
    if (!changed.isEmpty()) update(changed);
}

void TrendView::Reset() {
    canvas_.Reset();
    Refresh();
}

void TrendView::SetStyle(const ChartStyle& style) {
    canvas_.SetStyle(style);
    Refresh();
    update();
}

void TrendView::SetImageLimit(QSize limit) {
    imageLimit_ = limit;
    FitCanvas();
}

void TrendView::FitCanvas() {
    canvas_.Resize(size().boundedTo(imageLimit_));
    Refresh();
}

void TrendView::paintEvent(QPaintEvent* event) {
    // The picture covers the view up to its limit; beyond it the window colour shows.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage& image = canvas_.image();
    for (const QRect& rect : event->region()) {
        const QRect onImage = rect.intersected(image.rect());
        if (!onImage.isEmpty()) painter.drawImage(onImage.topLeft(), image, onImage);
        for (const QRect& rest : QRegion(rect).subtracted(onImage)) {
            painter.fillRect(rest, palette().color(QPalette::Window));
        }
    }
}

void TrendView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitCanvas();
}

} // namespace mirl

namespace mirl {

void TrendView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // What was drawn while hidden never reached the window system: all of it goes now.
    Refresh();
    update();
}

} // namespace mirl
