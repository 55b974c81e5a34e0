/*
 * Draws a chart of x-y lines with a legend at its right edge. LayoutXyChart finds the value ranges
 * and sets aside the legend's width, XyLineStretches turns each line into pixel points within that
 * layout, and DrawXyChart paints frame, curves and legend in that order. Layout and drawing both
 * take the legend's width from LegendWidth, and curve and legend entry both take their colour from
 * LineColour, so each pair agrees.
 */
#include "mirl/chart/xy_chart.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <span>

#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/column_decimation.hpp"
#include "mirl/chart/text_drawer.hpp"
#include "mirl/chart/trend_drawing.hpp"

namespace mirl {

namespace {

constexpr int kSwatchLength = 14;
constexpr int kSwatchGap = 4;
constexpr double kDotRadius = 2.5;
constexpr int kMaxLegendShare = 3; // the legend takes at most a third of the width

// The index is the line's position in the chart, so a line without a valid colour of its own
// changes colour when lines before it are added or removed.
QColor LineColour(const XyLine& line, std::size_t index) {
    return line.colour.isValid() ? line.colour : PaletteColour(index);
}

// The widest name rounded up, plus swatch and gap, capped at a third of the image. In an image 300
// wide, a widest name of 120.3 gives 121 + 14 + 4 = 139, cut to 100. A chart without lines
// reserves nothing.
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

// Splits a line at samples where x or y is not finite, so no segment bridges a gap. With y of 1,
// 2, NaN, 4 the stretches cover samples 0-1 and 3. Values beyond the shorter of x and y are
// ignored.
std::vector<XyStretch> XyLineStretches(const XyLine& line, const SweepPlot& layout) {
    const AxisMap xMap = HorizontalAxisMap(layout.x, layout.plot);
    const AxisMap yMap = SweepValueMap(layout.y, layout.plot);
    const std::size_t count = std::min(line.x.size(), line.y.size());
    const auto finite = [&](std::size_t i) {
        return std::isfinite(line.x[i]) && std::isfinite(line.y[i]);
    };
    std::vector<XyStretch> stretches;
    std::vector<ColumnExtremes> columns;
    for (std::size_t begin = 0; begin < count;) {
        if (!finite(begin)) {
            ++begin;
            continue;
        }
        std::size_t end = begin + 1;
        while (end < count && finite(end))
            ++end;
        const SeriesView stretch{std::span(line.x).subspan(begin, end - begin),
                                 std::span(line.y).subspan(begin, end - begin)};
        DecimateColumns(stretch, layout.x.low, layout.x.high, layout.plot.width(), columns);
        XyStretch& out = stretches.emplace_back();
        ColumnPolyline(stretch, columns, xMap, yMap, out.points);
        // Fewer columns than samples means the points no longer stand for single samples;
        // DrawXyChart then leaves out the dots.
        out.reduced = columns.size() < stretch.size();
        begin = end;
    }
    return stretches;
}

SweepPlot LayoutXyChart(QSize size, const XyChart& chart, const ChartStyle& style) {
    ValueRange x;
    ValueRange y;
    for (const XyLine& line : chart.lines) {
        for (std::size_t i = 0; i < line.x.size() && i < line.y.size(); ++i) {
            // A sample missing its y must not widen the x axis either, as it is never drawn.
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

    painter.setRenderHint(QPainter::Antialiasing, style.antialias);
    // Dots at the plot's edges show whole.
    const int dotRoom = static_cast<int>(std::ceil(kDotRadius)) + 1;
    // The radius 2.5 rounds up to 3, and one more makes 4 pixels of room on each side.
    painter.setClipRect(plot.adjusted(-dotRoom, -dotRoom, dotRoom, dotRoom));
    for (std::size_t l = 0; l < chart.lines.size(); ++l) {
        const XyLine& line = chart.lines[l];
        const QColor colour = LineColour(line, l);
        QPen pen(IsLightColour(colour) ? OutlineColour(colour) : colour, 1.5);
        painter.setPen(pen);
        painter.setBrush(colour);
        for (const XyStretch& stretch : XyLineStretches(line, layout)) {
            // A stretch of one point has no segment; its dot alone shows it.
            if (stretch.points.size() > 1) painter.drawPolyline(stretch.points);
            if (stretch.reduced) continue;
            for (const QPointF& point : stretch.points)
                painter.drawEllipse(point, kDotRadius, kDotRadius);
        }
    }
    // The legend is placed from the image's right edge, so the plot's clip must be lifted first.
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
