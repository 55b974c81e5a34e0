/*
 * Holds the drawing steps behind a trend chart: fitting axes, reducing series to a few points per
 * pixel column, and painting frame, lines and labels. ReduceTrend comes first, since the frame
 * needs its value ticks and the lines need its columns. The frame fills the whole background, so
 * it goes before the lines and labels. Results for strips and series sit in flat vectors in panel,
 * strip, series order, and the functions that read them walk the chart in that same order with
 * running indices.
 */
#include "mirl/chart/trend_drawing.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "mirl/chart/text_drawer.hpp"

namespace mirl {

namespace {

constexpr int kSwatchLength = 14; // the bit of line before a legend's text
constexpr int kSwatchGap = 4;
constexpr double kSwatchWidth = 2;
constexpr double kOutlineWidth = 4; // the darker line beneath a light colour's swatch
constexpr int kUnitDrop = 5;        // the time axis's unit below the lowest plot

QPen ThinPen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
    // Width 0 makes a cosmetic pen, one pixel wide under whatever transform the painter has.
    QPen pen(colour, 0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setStyle(style);
    return pen;
}

QPen WidePen(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

/// A vertical line down the whole plot in the pixel column `x` falls in.
void VerticalLine(QPainter& painter, const QRect& plot, double x) {
    // Half a pixel in is the centre of the column. A day at the very end of the axis maps to the
    // plot's right edge, one column too far, so it is held to the last one: with left 50 and width
    // 200, x = 250 gives column 249 and a line at 249.5.
    const double column = std::min(std::floor(x), plot.left() + plot.width() - 1.0) + 0.5;
    painter.drawLine(QPointF(column, plot.top()), QPointF(column, plot.top() + plot.height()));
}

/// A series's line. A light colour gets an outline: the same thin line moved a pixel each way,
/// which the painter draws on its fast path, where a pen three pixels wide would go through its
/// far slower stroker.
void SeriesLine(QPainter& painter, const QPolygonF& points, const QColor& colour,
                QPolygonF& scratch) {
    if (IsLightColour(colour)) {
        painter.setPen(ThinPen(OutlineColour(colour)));
        constexpr std::array<QPointF, 4> kShifts{QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1),
                                                 QPointF(0, 1)};
        // The four shifted copies go down before the line itself, which then covers their middle
        // and leaves the darker colour showing only round it.
        for (const QPointF& shift : kShifts) {
            scratch = points.translated(shift);
            painter.drawPolyline(scratch);
        }
    }
    painter.setPen(ThinPen(colour));
    painter.drawPolyline(points);
}

} // namespace

// A dashed reference gets no outline of its own, so for a light colour the outline's colour is
// used for the dashes instead.
QColor ReferenceColour(const QColor& colour) {
    return IsLightColour(colour) ? OutlineColour(colour) : colour;
}

// Centres the label on x, then pushes it inside the picture: in a picture 400 wide, a label 60
// wide at x = 390 would start at 360 and is moved to 340. The inner max keeps the upper bound from
// falling below 0, which std::clamp does not allow; a label wider than the picture starts at 0.
double MarkerLabelLeft(double x, double width, int pictureWidth) {
    return std::clamp(x - width / 2, 0.0, std::max(0.0, pictureWidth - width));
}

// LayoutTrendChart measures this same string to size the legend column, so a change here changes
// the width left for the plots.
QString LegendText(const ChartSeries& series) {
    if (series.unit.isEmpty()) return series.name;
    return series.name + QStringLiteral(" (") + series.unit + QLatin1Char(')');
}

AxisTicks FitStripAxis(const ValueRange& range, const QRect& plot, const ChartStyle& style) {
    const ValueRange wide = WithLeastSpan(range);
    const QFontMetricsF metrics(LabelFont(style));
    const double room = ValueLabelRoom(plot);
    int intervals = MaxIntervals(plot.height(), style.minValueTickGap);
    // Halves the number of intervals until the labels fit, for example 8, 4, 2, 1. A single
    // interval is taken whether or not its labels fit, which also ends the loop.
    while (true) {
        AxisTicks ticks = FitValueAxis(wide, intervals);
        if (intervals <= 1 || LabelsFit(ticks, metrics, room)) return ticks;
        intervals /= 2;
    }
}

// The layout and the canvas both take the ends of the view from here rather than from the chart,
// so that they agree on them.
std::pair<double, double> TimeAxisEnds(const TrendChart& chart) {
    const AxisTicks span = NiceTicks(ValueRange{chart.firstDay, chart.lastDay}, 1, AxisFit::Tight);
    return {span.low, span.high};
}

AxisTicks TimeTicks(const TrendChart& chart, const TrendLayout& layout, const ChartStyle& style) {
    // The chart's own ends are passed on here, not the layout's, which have already been through
    // NiceTicks. DrawTrendLabels looks at the ticks' finite flag to choose between labels and a
    // note.
    if (!std::isfinite(chart.firstDay) || !std::isfinite(chart.lastDay))
        return NiceTicks(ValueRange{chart.firstDay, chart.lastDay}, 1, AxisFit::Tight);
    return NiceTicks(ValueRange{layout.firstDay, layout.lastDay},
                     MaxIntervals(layout.plotRight - layout.plotLeft, style.minTimeTickGap),
                     AxisFit::Tight);
}

void ReduceTrend(const TrendChart& chart, const TrendLayout& layout, const ChartStyle& style,
                 TrendColumns& out) {
    out.timeTicks = TimeTicks(chart, layout, style);
    std::size_t seriesCount = 0;
    std::size_t stripCount = 0;
    for (const ChartPanel& panel : chart.panels) {
        for (const ChartStrip& strip : panel.strips) {
            seriesCount += strip.series.size();
            ++stripCount;
        }
    }
    // Sized before the second pass, which writes by index. Strips of two series and one series
    // take slots 0 and 1, then 2, in both series vectors, and slots 0 and 1 in valueTicks.
    out.series.resize(seriesCount);
    out.references.resize(seriesCount);
    out.valueTicks.resize(stripCount);

    std::size_t seriesIndex = 0;
    std::size_t stripIndex = 0;
    for (std::size_t p = 0; p < chart.panels.size(); ++p) {
        const ChartPanel& panel = chart.panels[p];
        for (std::size_t s = 0; s < panel.strips.size(); ++s) {
            const QRect& plot = layout.panels[p].plots[s];
            // One range for the whole strip: its series share an axis, and the references count
            // too, so that they stay inside the plot.
            ValueRange range;
            for (const ChartSeries& series : panel.strips[s].series) {
                range.Include(DecimateColumns(series.points, layout.firstDay, layout.lastDay,
                                              plot.width(), out.series[seriesIndex]));
                range.Include(DecimateColumns(series.reference, layout.firstDay, layout.lastDay,
                                              plot.width(), out.references[seriesIndex]));
                ++seriesIndex;
            }
            out.valueTicks[stripIndex++] = FitStripAxis(range, plot, style);
        }
    }
}

// Paints only what stays put while time moves on: background, titles, value axes and legends.
// TrendCanvas keeps the result as an image and copies pixels back from it to wipe out old lines
// and labels, so time grid lines, markers or data drawn here would never be wiped away.
void DrawTrendFrame(QPainter& painter, TextDrawer& text, const TrendChart& chart,
                    const TrendLayout& layout, const std::vector<AxisTicks>& valueTicks,
                    const ChartStyle& style) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), layout.size), style.background);

    text.SetFont(TitleFont(style));
    painter.setPen(style.text);
    for (std::size_t p = 0; p < chart.panels.size(); ++p) {
        text.Draw(chart.panels[p].title, layout.panels[p].title.topLeft(),
                  Qt::AlignLeft | Qt::AlignTop);
    }

    text.SetFont(LabelFont(style));
    const double lineHeight = text.Height();
    std::size_t stripIndex = 0;
    for (std::size_t p = 0; p < chart.panels.size(); ++p) {
        const ChartPanel& panel = chart.panels[p];
        for (std::size_t s = 0; s < panel.strips.size(); ++s) {
            const QRect& plot = layout.panels[p].plots[s];
            const AxisTicks& ticks = valueTicks[stripIndex++];
            DrawPlotBox(painter, plot, style);
            DrawValueAxis(painter, text, plot, ticks, ValueAxisMap(ticks, plot), style);

            double top = plot.top();
            for (const ChartSeries& series : panel.strips[s].series) {
                // Puts the swatch on the pixel centre nearest the middle of its text line: top 20
                // and line height 13 give 26.5.
                const double y = std::floor(top + lineHeight / 2) + 0.5;
                const QPointF start(layout.legendLeft, y);
                const QPointF end(layout.legendLeft + kSwatchLength, y);
                if (IsLightColour(series.colour)) {
                    // A pen of 4 beneath one of 2 leaves a dark edge one pixel wide on either
                    // side.
                    painter.setPen(WidePen(OutlineColour(series.colour), kOutlineWidth));
                    painter.drawLine(start, end);
                }
                painter.setPen(WidePen(series.colour, kSwatchWidth));
                painter.drawLine(start, end);
                // The swatch changed the pen, and text is drawn in the pen's colour.
                painter.setPen(style.text);
                text.Draw(LegendText(series),
                          QPointF(layout.legendLeft + kSwatchLength + kSwatchGap, top),
                          Qt::AlignLeft | Qt::AlignTop);
                top += lineHeight;
            }
        }
    }
}

// Turns each column into at most four points, its first, lowest, highest and last, so that a
// narrow peak survives however many points share the column.
void ColumnPolyline(SeriesView series, const std::vector<ColumnExtremes>& columns, const AxisMap& x,
                    const AxisMap& y, QPolygonF& out) {
    const double xScale = x.Scale();
    const double yScale = y.Scale();
    const auto point = [&](std::size_t i) {
        return QPointF(x.from + (series.days[i] - x.low) * xScale,
                       y.from + (series.values[i] - y.low) * yScale);
    };
    out.clear();
    for (const ColumnExtremes& column : columns) {
        // first <= min, max <= last: the points in time order, each once.
        const std::array<std::size_t, 3> order{std::min(column.min, column.max),
                                               std::max(column.min, column.max), column.last};
        std::size_t previous = column.first;
        out.append(point(previous));
        for (const std::size_t index : order) {
            // Skips an index already added. With first 4, min 9, max 6 and last 9, the order is 6,
            // 9, 9 and the points added are 4, 6 and 9.
            if (index <= previous) continue;
            out.append(point(index));
            previous = index;
        }
    }
}

void DrawTrendLines(QPainter& painter, const TrendChart& chart, const TrendLayout& layout,
                    const TrendColumns& columns, const ChartStyle& style) {
    // The clip set for each strip must not outlive this function: DrawTrendChart draws the labels
    // next, and they lie outside the plots.
    painter.save();
    const AxisMap timeMap{layout.firstDay, layout.lastDay, static_cast<double>(layout.plotLeft),
                          static_cast<double>(layout.plotRight)};
    QPolygonF line;
    QPolygonF scratch;
    std::size_t seriesIndex = 0;
    std::size_t stripIndex = 0;
    for (std::size_t p = 0; p < chart.panels.size(); ++p) {
        const ChartPanel& panel = chart.panels[p];
        for (std::size_t s = 0; s < panel.strips.size(); ++s) {
            const QRect& plot = layout.panels[p].plots[s];
            const AxisMap valueMap = ValueAxisMap(columns.valueTicks[stripIndex++], plot);
            painter.setClipRect(plot);
            // Switched off again for each strip, since the data lines of the strip before may have
            // turned it on, and grid and marker lines should stay sharp.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(ThinPen(style.grid));
            for (const double day : columns.timeTicks.values)
                VerticalLine(painter, plot, timeMap(day));
            painter.setPen(ThinPen(style.marker, Qt::DashLine));
            for (const DayMarker& marker : chart.markers) {
                // Needed although the plot is clipped: VerticalLine would pull a marker beyond the
                // last day back onto the last column. A day that is NaN fails the test as well.
                if (marker.day >= layout.firstDay && marker.day <= layout.lastDay)
                    VerticalLine(painter, plot, timeMap(marker.day));
            }

            painter.setRenderHint(QPainter::Antialiasing, style.antialias);
            const std::vector<ChartSeries>& strip = panel.strips[s].series;
            // References get a pass of their own so that they lie beneath all the strip's series.
            // This pass only looks ahead with k; seriesIndex moves on in the next loop, which
            // needs it still at the strip's first series.
            for (std::size_t k = 0; k < strip.size(); ++k) {
                const auto& reference = columns.references[seriesIndex + k];
                if (reference.empty()) continue;
                ColumnPolyline(strip[k].reference, reference, timeMap, valueMap, line);
                painter.setPen(ThinPen(ReferenceColour(strip[k].colour), Qt::DashLine));
                painter.drawPolyline(line);
            }
            for (const ChartSeries& series : strip) {
                ColumnPolyline(series.points, columns.series[seriesIndex++], timeMap, valueMap,
                               line);
                SeriesLine(painter, line, series.colour, scratch);
            }
        }
    }
    painter.restore();
}

// Erases nothing, so the caller must have put the background back where old labels stood. The time
// map comes in separately because the canvas aligns its map to whole columns, while the one-off
// drawing uses the layout's exact ends.
void DrawTrendLabels(QPainter& painter, TextDrawer& text, const TrendChart& chart,
                     const TrendLayout& layout, const AxisTicks& timeTicks, const AxisMap& timeMap,
                     const ChartStyle& style) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    text.SetFont(LabelFont(style));
    for (std::size_t p = 0; p < chart.panels.size(); ++p) {
        // A panel without strips has no lowest plot to hang labels from, and back() on an empty
        // list is undefined.
        if (layout.panels[p].plots.empty()) continue;
        const QRect& lowest = layout.panels[p].plots.back();
        const double labelsEnd =
            timeTicks.finite ? DrawBottomLabels(painter, text, lowest, timeTicks, timeMap, style)
                             : lowest.left() + lowest.width();
        if (p + 1 == chart.panels.size()) {
            const QString unit = timeTicks.finite ? QStringLiteral("days")
                                                  : QStringLiteral("days: ") + NotFiniteNote();
            // The unit lines up with the legends unless the time labels reach too far: with
            // legendLeft at 306, labels ending at 300 leave it at 306, while labels ending at 310
            // push it to 314.
            text.Draw(unit,
                      QPointF(std::max<double>(layout.legendLeft, labelsEnd + kSwatchGap),
                              lowest.top() + lowest.height() + kUnitDrop),
                      Qt::AlignLeft | Qt::AlignTop);
        }
    }

    painter.setPen(style.marker);
    for (std::size_t m = 0; m < chart.markers.size() && m < layout.markerRows.size(); ++m) {
        const int row = layout.markerRows[m];
        // The layout gives -1 to a marker that is out of view or whose label found no room in a
        // row.
        if (row < 0) continue;
        const DayMarker& marker = chart.markers[m];
        // LayoutTrendChart used the same placing rule when it looked for a free row, so changing
        // it in one place only could make labels overlap.
        const double left =
            MarkerLabelLeft(timeMap(marker.day), text.Width(marker.label), layout.size.width());
        text.Draw(marker.label, QPointF(left, layout.markerLabels.top() + row * text.Height()),
                  Qt::AlignLeft | Qt::AlignTop);
    }
}

} // namespace mirl
