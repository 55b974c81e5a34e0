#include "mirl/chart/trend_chart.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/text_drawer.hpp"
#include "mirl/chart/trend_drawing.hpp"

namespace mirl {

namespace {

constexpr int kMaxMarkerRows = 3;
constexpr int kMarkerLabelGap = 6; // least space between two labels in a row
constexpr int kLegendGap = 6;      // between the plots' right edge and the legends
constexpr int kLegendExtra = 24;   // a legend's swatch and the space round its text
constexpr int kMinStripHeight = 8;
// The widest value label the axis leaves room for; a longer one runs into the margin.
constexpr auto kWidestValueLabel = "-8888.88";

int Ceil(double value) {
    return static_cast<int>(std::ceil(value));
}

} // namespace

double TrendLayout::DayX(double day) const {
    return AxisMap{firstDay, lastDay, static_cast<double>(plotLeft),
                   static_cast<double>(plotRight)}(day);
}

TrendLayout LayoutTrendChart(QSize size, const TrendChart& chart, const ChartStyle& style,
                             TextCache* texts) {
    TrendLayout layout;
    layout.size = size;
    const QFontMetricsF label(LabelFont(style));
    const QFontMetricsF title(TitleFont(style));
    const int lineHeight = Ceil(label.height());
    const int titleHeight = Ceil(title.height()) + 2;
    const int timeLabelsHeight = lineHeight + 5;

    // Across: value labels, plots, legends.
    const int valueLabelWidth = Ceil(label.horizontalAdvance(QLatin1String(kWidestValueLabel))) + 4;
    double legendText = label.horizontalAdvance(QStringLiteral("days"));
    for (const ChartPanel& panel : chart.panels) {
        for (const ChartStrip& strip : panel.strips) {
            for (const ChartSeries& series : strip.series)
                legendText = std::max(legendText, label.horizontalAdvance(LegendText(series)));
        }
    }
    const int legendWidth = std::min(Ceil(legendText) + kLegendExtra, size.width() / 3);
    layout.plotLeft = style.margin + valueLabelWidth;
    layout.plotRight =
        std::max(layout.plotLeft + 1, size.width() - style.margin - legendWidth - kLegendGap);
    layout.legendLeft = layout.plotRight + kLegendGap;

    // The time axis, widened when the chart gives it no span.
    std::tie(layout.firstDay, layout.lastDay) = TimeAxisEnds(chart);

    // Marker labels: each in the first row where it overlaps no other; none if no row has room.
    const QFont markerFont = LabelFont(style);
    const QString markerFontKey = texts != nullptr ? markerFont.key() : QString();
    std::array<double, kMaxMarkerRows> rowEnds;
    rowEnds.fill(-1e300);
    int markerRowCount = 0;
    for (const DayMarker& marker : chart.markers) {
        if (!(marker.day >= layout.firstDay && marker.day <= layout.lastDay)) {
            layout.markerRows.push_back(-1);
            continue;
        }
        const double x = layout.DayX(marker.day);
        const double width =
            texts != nullptr ? texts->Get(markerFont, markerFontKey, marker.label).size().width()
                             : label.horizontalAdvance(marker.label);
        const double left = MarkerLabelLeft(x, width, size.width());
        int row = 0;
        while (row < kMaxMarkerRows &&
               rowEnds[static_cast<std::size_t>(row)] + kMarkerLabelGap > left)
            ++row;
        if (row == kMaxMarkerRows) {
            // No row has room: the line stays, its label is left out.
            layout.markerRows.push_back(-1);
            continue;
        }
        rowEnds[static_cast<std::size_t>(row)] = left + width;
        layout.markerRows.push_back(row);
        markerRowCount = std::max(markerRowCount, row + 1);
    }
    // A chart with markers keeps a row for their labels even while none is in view, so that a
    // live chart does not jump when one comes into view.
    if (!chart.markers.empty()) markerRowCount = std::max(markerRowCount, 1);
    const int markerHeight = markerRowCount > 0 ? markerRowCount * lineHeight + 3 : 0;

    // A chart that compares runs names them in a key along the top.
    const int keyHeight = chart.runs.size() >= 2 ? lineHeight + 3 : 0;

    // Down: the key, marker labels, then each panel's title, strips and time labels. The strips
    // share what is left equally; the pixels over go one each to the first strips.
    int stripCount = 0;
    int fixed = 2 * style.margin + keyHeight + markerHeight;
    for (const ChartPanel& panel : chart.panels) {
        const int strips = static_cast<int>(panel.strips.size());
        stripCount += strips;
        fixed += titleHeight + timeLabelsHeight + std::max(strips - 1, 0) * style.stripGap;
    }
    fixed += std::max(static_cast<int>(chart.panels.size()) - 1, 0) * style.panelGap;
    const int available = size.height() - fixed;
    const int stripHeight = stripCount > 0 ? std::max(available / stripCount, kMinStripHeight) : 0;
    int extra = stripCount > 0 ? std::max(available - stripHeight * stripCount, 0) : 0;

    int y = style.margin;
    layout.runKey = QRect(0, y, size.width(), keyHeight);
    y += keyHeight;
    layout.markerLabels = QRect(0, y, size.width(), markerHeight);
    y += markerHeight;
    for (const ChartPanel& panel : chart.panels) {
        TrendLayout::Panel placed;
        placed.title = QRect(style.margin, y, size.width() - 2 * style.margin, titleHeight);
        y += titleHeight;
        for (std::size_t s = 0; s < panel.strips.size(); ++s) {
            if (s > 0) y += style.stripGap;
            const int height = stripHeight + (extra > 0 ? 1 : 0);
            extra = std::max(extra - 1, 0);
            placed.plots.emplace_back(layout.plotLeft, y, layout.plotRight - layout.plotLeft,
                                      height);
            y += height;
        }
        // Between two strips the upper one's labels may take the upper half of the gap, the
        // lower one's the rest.
        for (std::size_t s = 0; s < placed.plots.size(); ++s) {
            const QRect& plot = placed.plots[s];
            const int above = s > 0 ? style.stripGap - style.stripGap / 2 : 0;
            const int below = s + 1 < placed.plots.size() ? style.stripGap / 2 : 0;
            placed.labelBands.emplace_back(0, plot.top() - above, plot.left(),
                                           plot.height() + above + below);
        }
        placed.timeLabels = QRect(0, y, size.width(), timeLabelsHeight);
        y += timeLabelsHeight + style.panelGap;
        layout.panels.push_back(std::move(placed));
    }
    return layout;
}

void AddRun(TrendChart& chart, const TrendChart& run, const ChartRun& key,
            const QString& firstName) {
    if (chart.runs.empty()) chart.runs.push_back({firstName, LineStyle::Solid});
    const std::size_t index = chart.runs.size();
    chart.runs.push_back(key);
    for (std::size_t p = 0; p < chart.panels.size() && p < run.panels.size(); ++p) {
        std::vector<ChartStrip>& strips = chart.panels[p].strips;
        const std::vector<ChartStrip>& added = run.panels[p].strips;
        for (std::size_t s = 0; s < strips.size() && s < added.size(); ++s) {
            for (ChartSeries series : added[s].series) {
                series.run = index;
                strips[s].series.push_back(std::move(series));
            }
        }
    }
    for (DayMarker marker : run.markers) {
        marker.run = index;
        chart.markers.push_back(std::move(marker));
    }
}

void DrawTrendChart(QPainter& painter, QSize size, const TrendChart& chart,
                    const ChartStyle& style) {
    const TrendLayout layout = LayoutTrendChart(size, chart, style);
    TrendColumns columns;
    ReduceTrend(chart, layout, style, columns);
    painter.save();
    TextDrawer text(painter, nullptr);
    DrawTrendFrame(painter, text, chart, layout, columns.valueTicks, style);
    DrawTrendLines(painter, chart, layout, columns, style);
    const AxisMap timeMap{layout.firstDay, layout.lastDay, static_cast<double>(layout.plotLeft),
                          static_cast<double>(layout.plotRight)};
    DrawTrendLabels(painter, text, chart, layout, columns.timeTicks, timeMap, style);
    painter.restore();
}

} // namespace mirl
