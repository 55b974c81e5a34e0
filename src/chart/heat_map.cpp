/*
 * Draws a grid of values as coloured cells with a colour scale beside it. The layout comes first:
 * cell centres become edges, the outer edges give the axis ranges, and the scale's width is
 * reserved at the side. Drawing then maps the same edges to pixels and colours each cell by its
 * value's share of the measured range. `ScaleWidth` is used both to reserve the strip and to place
 * the bar, so the two agree only while it gets the same map and style.
 */
#include "mirl/chart/heat_map.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/text_drawer.hpp"

namespace mirl {

namespace {

// Viridis at nine evenly spaced points; the scale runs straight between them.
constexpr std::array<QRgb, 9> kViridis{
    qRgb(68, 1, 84),    qRgb(71, 44, 122),  qRgb(59, 81, 139),
    qRgb(44, 113, 142), qRgb(33, 144, 141), qRgb(39, 173, 129),
    qRgb(92, 200, 99),  qRgb(170, 220, 50), qRgb(253, 231, 37),
};

const QColor kNoResult(200, 200, 200);
constexpr int kBarWidth = 16;
constexpr int kBarGap = 4;     // between the bar and its labels
constexpr int kLabelRoom = 24; // round the widest label

ValueRange MeasureRange(const HeatMap& map) {
    ValueRange range;
    for (const double value : map.values)
        range.Include(value);
    return range;
}

/// The colour scale's ticks over the range of the measure.
AxisTicks ScaleTicks(const ValueRange& range, int height, const ChartStyle& style) {
    // Doubling the gap asks for sparser ticks than the style's own spacing would give.
    return NiceTicks(range, MaxIntervals(height, style.minValueTickGap * 2), AxisFit::Tight);
}

// The layout needs this width before the plot's height is known, so the labels are measured from
// ticks for a nominal height of 200. The ticks drawn later follow the real height and may differ;
// the spare room at the end takes up small differences.
int ScaleWidth(const HeatMap& map, const ChartStyle& style) {
    const QFontMetricsF label(LabelFont(style));
    const AxisTicks ticks = ScaleTicks(MeasureRange(map), 200, style);
    // The caption starts at the bar's left edge, not beside it, so only what reaches past the bar
    // and gap counts: a caption 60 wide needs 40 more.
    double widest = label.horizontalAdvance(map.valueLabel) - kBarWidth - kBarGap;
    for (const std::string& text : ticks.labels)
        widest = std::max(widest, label.horizontalAdvance(QString::fromStdString(text)));
    return kBarWidth + kBarGap + static_cast<int>(std::ceil(widest)) + kLabelRoom / 2;
}

// Spans the outer edges rather than the centres, so that the border cells are shown whole.
ValueRange EdgesRange(const std::vector<double>& centres) {
    const std::vector<double> edges = CellEdges(centres);
    if (edges.empty()) return {};
    return {edges.front(), edges.back()};
}

} // namespace

// Inner edges lie midway between centres and each end cell reaches as far out as in: centres 1, 2,
// 4 give edges 0.5, 1.5, 3, 5. A lone centre has no neighbour to measure from and gets a cell one
// unit wide.
std::vector<double> CellEdges(const std::vector<double>& centres) {
    const std::size_t n = centres.size();
    if (n == 0) return {};
    if (n == 1) return {centres[0] - 0.5, centres[0] + 0.5};
    std::vector<double> edges(n + 1);
    edges[0] = centres[0] - (centres[1] - centres[0]) / 2;
    for (std::size_t i = 1; i < n; ++i)
        edges[i] = centres[i - 1] / 2 + centres[i] / 2;
    edges[n] = centres[n - 1] + (centres[n - 1] - centres[n - 2]) / 2;
    return edges;
}

QColor ScaleColour(double share) {
    // Written as a negation so that NaN also takes the first colour instead of reaching the index
    // below.
    if (!(share > 0)) return QColor::fromRgb(kViridis.front());
    if (share >= 1) return QColor::fromRgb(kViridis.back());
    // Share 0.3 gives position 2.4: four tenths of the way from colour 2 to colour 3. As share is
    // below 1 here, `below` is at most 7 and `below + 1` stays in the table.
    const double position = share * (kViridis.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    const double t = position - static_cast<double>(below);
    const QRgb a = kViridis[below];
    const QRgb b = kViridis[below + 1];
    const auto mix = [t](int from, int to) {
        return static_cast<int>(std::lround(from + (to - from) * t));
    };
    return QColor(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

SweepPlot LayoutHeatMap(QSize size, const HeatMap& map, const ChartStyle& style) {
    return LayoutSweepPlot(size, map.texts, EdgesRange(map.x), EdgesRange(map.y), AxisFit::Tight,
                           ScaleWidth(map, style), style);
}

void DrawHeatMap(QPainter& painter, QSize size, const HeatMap& map, const ChartStyle& style) {
    const SweepPlot layout = LayoutHeatMap(size, map, style);
    const QRect& plot = layout.plot;
    painter.save();
    TextDrawer text(painter, nullptr);
    DrawSweepFrame(painter, text, size, map.texts, layout, style);

    const ValueRange range = MeasureRange(map);
    const double span = range.max - range.min;
    // When all the values are equal there is no span to divide by, so the cells take the middle
    // colour.
    const auto share = [&](double value) { return span > 0 ? (value - range.min) / span : 0.5; };
    const AxisMap xMap = HorizontalAxisMap(layout.x, plot);
    const AxisMap yMap = SweepValueMap(layout.y, plot);
    const std::vector<double> xEdges = CellEdges(map.x);
    const std::vector<double> yEdges = CellEdges(map.y);
    // Smoothed cell borders would blend with what lies beneath and show as seams between
    // neighbours.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t row = 0; row < map.y.size(); ++row) {
        for (std::size_t column = 0; column < map.x.size(); ++column) {
            // Values are stored row by row, x running fastest. A list shorter than the grid leaves
            // its last cells as NaN, drawn in the no-result colour.
            const std::size_t index = row * map.x.size() + column;
            const double value = index < map.values.size()
                                     ? map.values[index]
                                     : std::numeric_limits<double>::quiet_NaN();
            const QRectF cell(QPointF(xMap(xEdges[column]), yMap(yEdges[row + 1])),
                              QPointF(xMap(xEdges[column + 1]), yMap(yEdges[row])));
            painter.fillRect(cell, std::isfinite(value) ? ScaleColour(share(value)) : kNoResult);
        }
    }

    // The colour scale: a bar as tall as the plot, the measure's name above, ticks beside.
    const int barLeft = size.width() - style.margin - ScaleWidth(map, style);
    const QRect bar(barLeft, plot.top(), kBarWidth, plot.height());
    for (int y = 0; y < bar.height(); ++y) {
        // Samples the scale at the middle of each pixel row, highest value on top: a bar 100 high
        // runs from 0.995 down to 0.005.
        const double part = 1 - (y + 0.5) / bar.height();
        painter.fillRect(QRect(bar.left(), bar.top() + y, bar.width(), 1), ScaleColour(part));
    }
    painter.setPen(QPen(style.plotFrame, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(bar).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setPen(style.text);
    text.SetFont(LabelFont(style));
    if (!map.valueLabel.isEmpty())
        text.Draw(map.valueLabel, QPointF(bar.left(), bar.top() - text.Height() / 2 - 2),
                  Qt::AlignLeft | Qt::AlignBottom);
    if (!range.Empty()) {
        const AxisTicks ticks = ScaleTicks(range, bar.height(), style);
        const AxisMap barMap{range.min, span > 0 ? range.max : range.min + 1,
                             static_cast<double>(bar.top() + bar.height()),
                             static_cast<double>(bar.top())};
        for (std::size_t i = 0; i < ticks.values.size(); ++i) {
            // A range without span has its ticks put at the bar's middle, matching the colour its
            // cells get.
            const double y = span > 0 ? barMap(ticks.values[i]) : bar.center().y();
            painter.drawLine(QPointF(bar.right() + 1, y), QPointF(bar.right() + 3, y));
            text.Draw(QString::fromStdString(ticks.labels[i]), QPointF(bar.right() + kBarGap, y),
                      Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    painter.restore();
}

} // namespace mirl
