#include "mirl/chart/axis_drawing.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "mirl/chart/axis_labels.hpp"
#include "mirl/chart/text_drawer.hpp"

namespace mirl {

namespace {

constexpr double kLabelGap = 3; // between a label and the plot or tick it belongs to
constexpr int kTickLength = 3;
constexpr double kValueRoom = 0.05; // of the data's span, beyond each end of a value axis
constexpr double kLeastShare = 0.2; // of a value's size: the least span of its axis
// Pixels kept clear at the picture's left edge: the laid-out width of a text and the width it
// is measured at may differ by a fraction of a pixel.
constexpr double kLabelSlack = 1;

/// The middle of the pixel row or column a coordinate falls in: a one-pixel line there is sharp.
double PixelCentre(double coordinate) {
    return std::floor(coordinate) + 0.5;
}

} // namespace

AxisMap ValueAxisMap(const AxisTicks& ticks, const QRect& plot) {
    return {ticks.low, ticks.high, plot.top() + plot.height() - kValueInset,
            plot.top() + kValueInset};
}

AxisMap HorizontalAxisMap(const AxisTicks& ticks, const QRect& plot) {
    return {ticks.low, ticks.high, static_cast<double>(plot.left()),
            static_cast<double>(plot.left() + plot.width())};
}

AxisTicks FitValueAxis(const ValueRange& range, int maxIntervals) {
    if (range.Empty() || !std::isfinite(range.min) || !std::isfinite(range.max))
        return NiceTicks(range, maxIntervals, AxisFit::Loose);
    // The span in halves, and the ends kept within the largest double, so that a range across
    // most of the doubles does not overflow.
    constexpr double kLargest = std::numeric_limits<double>::max();
    const double room = (range.max / 2 - range.min / 2) * (2 * kValueRoom);
    ValueRange roomy{std::max(range.min - room, -kLargest), std::min(range.max + room, kLargest)};
    if (range.min >= 0) roomy.min = std::max(roomy.min, 0.0);
    if (range.max <= 0) roomy.max = std::min(roomy.max, 0.0);
    return NiceTicks(roomy, maxIntervals, AxisFit::Loose);
}

ValueRange WithLeastSpan(const ValueRange& range) {
    if (range.Empty() || !std::isfinite(range.min) || !std::isfinite(range.max)) return range;
    const double magnitude = std::max(std::abs(range.min), std::abs(range.max));
    const double halfLeast = magnitude * (kLeastShare / 2);
    if (range.max / 2 - range.min / 2 >= halfLeast) return range;
    const double middle = range.min / 2 + range.max / 2;
    return {middle - halfLeast, middle + halfLeast};
}

double ValueLabelRoom(const QRect& plot) {
    return plot.left() - kLabelGap - kLabelSlack;
}

bool LabelsFit(const AxisTicks& ticks, const QFontMetricsF& metrics, double room) {
    return std::all_of(ticks.labels.begin(), ticks.labels.end(), [&](const std::string& label) {
        return metrics.horizontalAdvance(QString::fromStdString(label)) <= room;
    });
}

QString NotFiniteNote() {
    return QStringLiteral("not finite");
}

int MaxIntervals(int pixels, int minGap) {
    return std::max(1, pixels / std::max(minGap, 1));
}

QFont LabelFont(const ChartStyle& style) {
    QFont font(style.fontFamily);
    font.setPixelSize(style.fontPixelSize);
    return font;
}

QFont TitleFont(const ChartStyle& style) {
    QFont font(style.fontFamily);
    font.setPixelSize(style.titlePixelSize);
    font.setBold(true);
    return font;
}

void DrawValueAxis(QPainter& painter, TextDrawer& text, const QRect& plot, const QRect& labelBand,
                   const AxisTicks& ticks, const AxisMap& map, const ChartStyle& style) {
    painter.setPen(QPen(style.grid, 0));
    for (const double value : ticks.values) {
        const double y = PixelCentre(map(value));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.left() + plot.width(), y));
    }
    painter.setPen(style.text);
    if (!ticks.finite) {
        text.Draw(NotFiniteNote(),
                  QPointF(plot.left() - kLabelGap, plot.top() + plot.height() / 2.0),
                  Qt::AlignRight | Qt::AlignVCenter);
        return;
    }
    const double room = ValueLabelRoom(plot);
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        if (ticks.labels[i].empty()) continue;
        const QString label = QString::fromStdString(ticks.labels[i]);
        if (text.Width(label) > room) continue;
        const double y = StackedLabelCentre(map(ticks.values[i]), labelBand.top(),
                                            labelBand.top() + labelBand.height(), text.Height());
        text.Draw(label, QPointF(plot.left() - kLabelGap, y), Qt::AlignRight | Qt::AlignVCenter);
    }
}

void DrawVerticalGrid(QPainter& painter, const QRect& plot, const AxisTicks& ticks,
                      const AxisMap& map, const ChartStyle& style) {
    painter.setPen(QPen(style.grid, 0));
    for (const double value : ticks.values) {
        const double x = PixelCentre(map(value));
        if (x < plot.left() || x > plot.left() + plot.width()) continue;
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.top() + plot.height()));
    }
}

double DrawBottomLabels(QPainter& painter, TextDrawer& text, const QRect& plot,
                        const AxisTicks& ticks, const AxisMap& map, const ChartStyle& style) {
    const double below = plot.top() + plot.height() + 1; // the frame's bottom line
    painter.setPen(QPen(style.plotFrame, 0));
    for (const double value : ticks.values) {
        const double x = PixelCentre(map(value));
        painter.drawLine(QPointF(x, below), QPointF(x, below + kTickLength));
    }
    painter.setPen(style.text);
    double right = plot.left() + plot.width();
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        if (ticks.labels[i].empty()) continue;
        const QString label = QString::fromStdString(ticks.labels[i]);
        const double x = map(ticks.values[i]);
        text.Draw(label, QPointF(x, below + kTickLength + 1), Qt::AlignHCenter | Qt::AlignTop);
        right = std::max(right, x + text.Width(label) / 2);
    }
    return right;
}

void DrawPlotBox(QPainter& painter, const QRect& plot, const ChartStyle& style) {
    painter.fillRect(plot, style.plotBackground);
    painter.setPen(QPen(style.plotFrame, 0));
    painter.setBrush(Qt::NoBrush);
    // The frame runs round the plot's outside, so nothing drawn in the plot covers it.
    painter.drawRect(
        QRectF(plot.left() - 0.5, plot.top() - 0.5, plot.width() + 1, plot.height() + 1));
}

} // namespace mirl
