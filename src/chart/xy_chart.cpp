#include "mirl/chart/xy_chart.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/text_drawer.hpp"

namespace mirl {

namespace {

constexpr int kSwatchLength = 14;
constexpr int kSwatchGap = 4;
constexpr double kDotRadius = 2.5;
constexpr int kMaxLegendShare = 3; // the legend takes at most a third of the width

QColor LineColour(const XyLine& line, std::size_t index) {
    return line.colour.isValid() ? line.colour : PaletteColour(index);
}

int LegendWidth(QSize size, const XyChart& chart, const ChartStyle& style) {
    if (chart.lines.empty()) return 0;
    const QFontMetricsF label(LabelFont(style));
    double widest = 0;
    for (const XyLine& line : chart.lines)
        widest = std::max(widest, label.horizontalAdvance(line.name));
    return std::min(static_cast<int>(std::ceil(widest)) + kSwatchLength + kSwatchGap,
                    size.width() / kMaxLegendShare);
}

} // namespace

SweepPlot LayoutXyChart(QSize size, const XyChart& chart, const ChartStyle& style) {
    ValueRange x;
    ValueRange y;
    for (const XyLine& line : chart.lines) {
        for (std::size_t i = 0; i < line.x.size() && i < line.y.size(); ++i) {
            if (!std::isfinite(line.y[i])) continue;
            x.Include(line.x[i]);
            y.Include(line.y[i]);
        }
    }
    return LayoutSweepPlot(size, chart.texts, x, y, AxisFit::Loose, LegendWidth(size, chart, style),
                           style);
}

void DrawXyChart(QPainter& painter, QSize size, const XyChart& chart, const ChartStyle& style) {
    const SweepPlot layout = LayoutXyChart(size, chart, style);
    const QRect& plot = layout.plot;
    painter.save();
    TextDrawer text(painter, nullptr);
    DrawSweepFrame(painter, text, size, chart.texts, layout, style);

    const AxisMap xMap = HorizontalAxisMap(layout.x, plot);
    const AxisMap yMap{layout.y.low, layout.y.high, static_cast<double>(plot.top() + plot.height()),
                       static_cast<double>(plot.top())};
    painter.setRenderHint(QPainter::Antialiasing, style.antialias);
    // Dots at the plot's edges show whole.
    const int dotRoom = static_cast<int>(std::ceil(kDotRadius)) + 1;
    painter.setClipRect(plot.adjusted(-dotRoom, -dotRoom, dotRoom, dotRoom));
    QPolygonF run;
    for (std::size_t l = 0; l < chart.lines.size(); ++l) {
        const XyLine& line = chart.lines[l];
        const QColor colour = LineColour(line, l);
        QPen pen(IsLightColour(colour) ? OutlineColour(colour) : colour, 1.5);
        painter.setPen(pen);
        painter.setBrush(colour);
        // Each stretch of finite values is a line of its own.
        run.clear();
        const auto flush = [&] {
            if (run.size() > 1) painter.drawPolyline(run);
            for (const QPointF& point : run)
                painter.drawEllipse(point, kDotRadius, kDotRadius);
            run.clear();
        };
        for (std::size_t i = 0; i < line.x.size() && i < line.y.size(); ++i) {
            if (!std::isfinite(line.y[i]) || !std::isfinite(line.x[i])) {
                flush();
                continue;
            }
            run.append(QPointF(xMap(line.x[i]), yMap(line.y[i])));
        }
        flush();
    }
    painter.setClipping(false);

    painter.setRenderHint(QPainter::Antialiasing, false);
    const int legendLeft = size.width() - style.margin - LegendWidth(size, chart, style);
    double top = plot.top();
    for (std::size_t l = 0; l < chart.lines.size(); ++l) {
        const QColor colour = LineColour(chart.lines[l], l);
        const double y = std::floor(top + text.Height() / 2) + 0.5;
        painter.setPen(QPen(IsLightColour(colour) ? OutlineColour(colour) : colour, 2));
        painter.drawLine(QPointF(legendLeft, y), QPointF(legendLeft + kSwatchLength, y));
        painter.setPen(style.text);
        text.Draw(chart.lines[l].name, QPointF(legendLeft + kSwatchLength + kSwatchGap, top),
                  Qt::AlignLeft | Qt::AlignTop);
        top += text.Height();
    }
    painter.restore();
}

} // namespace mirl
