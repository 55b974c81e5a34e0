/*
 * Reduces a chart's series to a few samples per pixel column and paints the chart in three passes
 * over a ready layout. ReduceTrend fills a TrendColumns with the decimated lines and the ticks of
 * both axes. DrawTrendFrame then paints the frame, DrawTrendLines the curves, and DrawTrendLabels
 * the time axis and marker labels. The frame pass fills the whole picture with the background, so
 * it has to come first. The layout must come from the same chart, since panels, strips and markers
 * are matched by position alone.
 */
#include "mirl/chart/trend_drawing.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "mirl/chart/axis_labels.hpp"
#include "mirl/chart/text_drawer.hpp"

namespace mirl {

namespace {

constexpr int kSwatchLength = 14; // the bit of line before a legend's text
constexpr int kSwatchGap = 4;
constexpr double kSwatchWidth = 2;
constexpr double kOutlineWidth = 4; // the darker line beneath a light colour's swatch
constexpr int kUnitDrop = 5;        // the time axis's unit below the lowest plot

// A pen of width 0 is cosmetic in Qt: it stays one pixel wide under any painter transform. The
// flat cap keeps lines and dashes from growing past their ends.
QPen ThinPen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour, 0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setStyle(style);
    return pen;
}

// With Qt's default square cap a swatch would stick out by half the pen's width at both ends; the
// flat cap ends it exactly at the given points.
QPen WidePen(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

/// A thin pen in the pattern of `line`.
QPen RunPen(const QColor& colour, LineStyle line) {
    // Dash patterns alternate dash and gap, measured in pen widths, so with this one-pixel pen {6,
    // 3, 1.5, 3} is a 6 pixel dash, a 3 pixel gap, a 1.5 pixel dot and another 3 pixel gap. Pale
    // keeps an unbroken line, because it differs from Solid by the colour RunColour gives and not
    // by pattern.
    QPen pen = ThinPen(colour);
    switch (line) {
    case LineStyle::Solid:
    case LineStyle::Pale:
        break;
    case LineStyle::Dashed:
        pen.setDashPattern({6, 4});
        break;
    case LineStyle::Dotted:
        pen.setDashPattern({1.5, 3});
        break;
    case LineStyle::DashDotted:
        pen.setDashPattern({6, 3, 1.5, 3});
        break;
    }
    return pen;
}

/// The series of a strip in the order they are drawn: the later runs first, so that the first
/// run's lines lie on top and a pale comparison behind.
std::vector<std::size_t> DrawingOrder(const std::vector<ChartSeries>& strip) {
    std::vector<std::size_t> order(strip.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // The sort has to be stable so that series of one run keep their order in the strip. Runs 0,
    // 0, 1, 2 at places 0 to 3 are drawn in the order 3, 2, 0, 1.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return strip[a].run > strip[b].run; });
    return order;
}

/// The pen of a marker's line: dashed in a chart of one run, in its run's style in a comparison.
QPen MarkerPen(const TrendChart& chart, const DayMarker& marker, const ChartStyle& style) {
    const QColor colour = MarkerColour(chart, marker, style);
    // RunLine answers Solid for a chart of one run, which would give the marker the same unbroken
    // line as the grid; the dashes tell them apart.
    if (!ComparesRuns(chart)) return ThinPen(colour, Qt::DashLine);
    return RunPen(colour, RunLine(chart, marker.run));
}

/// A vertical line down the whole plot in the pixel column `x` falls in.
void VerticalLine(QPainter& painter, const QRect& plot, double x) {
    // The last day maps to the plot's right edge, one column past the last pixel, where the clip
    // would drop the line. With left 50 and width 100, x = 150 is pulled back to column 149 and
    // drawn at 149.5, the pixel's centre.
    const double column = std::min(std::floor(x), plot.left() + plot.width() - 1.0) + 0.5;
    painter.drawLine(QPointF(column, plot.top()), QPointF(column, plot.top() + plot.height()));
}

/// A series's line. A light colour gets an outline: the same thin line moved a pixel each way,
/// which the painter draws on its fast path, where a pen three pixels wide would go through its
/// far slower stroker.
void SeriesLine(QPainter& painter, const QPolygonF& points, const QColor& colour,
                QPolygonF& scratch) {
    // The shifted outline copies go first so that the line itself covers their middle. `scratch`
    // holds each shifted copy and leaves `points` unchanged.
    if (IsLightColour(colour)) {
        painter.setPen(ThinPen(OutlineColour(colour)));
        constexpr std::array<QPointF, 4> kShifts{QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1),
                                                 QPointF(0, 1)};
        for (const QPointF& shift : kShifts) {
            scratch = points.translated(shift);
            painter.drawPolyline(scratch);
        }
    }
    painter.setPen(ThinPen(colour));
    painter.drawPolyline(points);
}

/// A legend's text in the lines it takes within `room` pixels across: one line when it fits,
/// else broken between its words, as many to a line as fit; a word longer than the room stands on
/// a line of its own.
QStringList LegendLines(const QString& legend, double room, TextDrawer& text) {
    // A legend that fits is returned untouched, while a broken one has runs of spaces reduced to
    // one. With room 60, a space of 3 and words 30, 25 and 20 wide, the first two make 58 and
    // share a line; adding the third would make 81, so it starts the next.
    if (text.Width(legend) <= room) return {legend};
    QStringList lines;
    QString line;
    for (const QString& word : legend.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The test for an empty line keeps a first word wider than the room from pushing an empty
        // line ahead of itself.
        if (!line.isEmpty() && text.Width(longer) > room) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    // The loop stores a line only when the next word overflows it, so the last one is still
    // pending here.
    lines.push_back(line);
    return lines;
}

} // namespace

// Thin dashed lines are drawn without the outline that SeriesLine lays beneath a light colour, so
// a light colour is replaced by its outline colour instead of being backed by it.
QColor ReferenceColour(const QColor& colour) {
    return IsLightColour(colour) ? OutlineColour(colour) : colour;
}

// Centres the label on `x`, then pushes it inside the picture. In a picture 500 wide, a label 40
// wide at x = 10 starts at 0 and at x = 495 starts at 460. The inner max keeps the upper bound
// from falling below the lower one, which std::clamp forbids, when the label is wider than the
// picture. LayoutTrendChart picks rows with this same function, so a change here moves both the
// rows and the drawn labels.
double MarkerLabelLeft(double x, double width, int pictureWidth) {
    return std::clamp(x - width / 2, 0.0, std::max(0.0, pictureWidth - width));
}

// Caption "Flow", name "q" and unit "m3" give "Flow, m3 (q)". Without a caption, or with one equal
// to the name, the result is "q, m3". LayoutTrendChart measures this text to size the legend
// column, so the drawn text must be built here too.
QString LegendText(const ChartSeries& series) {
    const bool plain = !series.caption.isEmpty() && series.caption != series.name;
    QString text = plain ? series.caption : series.name;
    if (!series.unit.isEmpty()) text += QStringLiteral(", ") + series.unit;
    if (plain) text += QStringLiteral(" (") + series.name + QLatin1Char(')');
    return text;
}

// AddRun enters the first run together with the first one added, so `runs` goes from empty
// straight to two entries. LayoutTrendChart reserves the key's row by the same limit of two, and
// the two tests have to agree.
bool ComparesRuns(const TrendChart& chart) {
    return chart.runs.size() >= 2;
}

// A chart that compares nothing is drawn solid whatever style its only run entry holds, and a run
// index beyond the list falls back to solid as well.
LineStyle RunLine(const TrendChart& chart, std::size_t run) {
    if (!ComparesRuns(chart)) return LineStyle::Solid;
    return run < chart.runs.size() ? chart.runs[run].line : LineStyle::Solid;
}

QColor RunColour(const QColor& colour, LineStyle line) {
    switch (line) {
    case LineStyle::Solid:
        return colour;
    case LineStyle::Pale:
        return PaleColour(colour);
    case LineStyle::Dashed:
    case LineStyle::Dotted:
    case LineStyle::DashDotted:
        break;
    }
    return ReferenceColour(colour);
}

QColor MarkerColour(const TrendChart& chart, const DayMarker& marker, const ChartStyle& style) {
    return RunLine(chart, marker.run) == LineStyle::Pale ? PaleColour(style.marker) : style.marker;
}

// The first series of each name is the one named. AddRun appends later runs behind the strip's own
// series, so a comparison lists the first run's series and leaves out their repeats. Names a, b, a
// give true, true, false; captions are not compared.
std::vector<bool> NamedInLegend(const std::vector<ChartSeries>& strip) {
    std::vector<bool> named(strip.size(), false);
    for (std::size_t k = 0; k < strip.size(); ++k) {
        named[k] =
            std::none_of(strip.begin(), strip.begin() + static_cast<std::ptrdiff_t>(k),
                         [&](const ChartSeries& other) { return other.name == strip[k].name; });
    }
    return named;
}

AxisTicks FitStripAxis(const ValueRange& range, const QRect& plot, const QRect& labelBand,
                       const ChartStyle& style) {
    const ValueRange wide = WithLeastSpan(range);
    const QFontMetricsF metrics(LabelFont(style));
    const double room = ValueLabelRoom(plot);
    int intervals = MaxIntervals(plot.height(), style.minValueTickGap);
    // The interval count is halved until the labels fit across the room left of the plot, for
    // example 10, 5, 2, 1. At one interval the ticks are accepted even if their labels are too
    // wide, which is also what ends the loop.
    while (true) {
        AxisTicks ticks = FitValueAxis(wide, intervals);
        if (intervals <= 1 || LabelsFit(ticks, metrics, room))
            return FitLabels(ticks, ValueAxisRoom(ValueAxisMap(ticks, plot), plot, labelBand),
                             metrics);
        intervals /= 2;
    }
}

std::pair<double, double> TimeAxisEnds(const TrendChart& chart) {
    // One interval is enough, as only the ends of the axis are used and the ticks are dropped.
    const AxisTicks span = NiceTicks(ValueRange{chart.firstDay, chart.lastDay}, 1, AxisFit::Tight);
    return {span.low, span.high};
}

AxisTicks TimeTicks(const TrendChart& chart, const TrendLayout& layout, const ChartStyle& style,
                    const QFontMetricsF& labels) {
    // The chart's own ends are tested, not the layout's, which have already been through NiceTicks
    // in TimeAxisEnds. For such a chart the choice of log or linear ticks and the fitting of
    // labels are both skipped.
    if (!std::isfinite(chart.firstDay) || !std::isfinite(chart.lastDay))
        return NiceTicks(ValueRange{chart.firstDay, chart.lastDay}, 1, AxisFit::Tight);
    // Even a very narrow plot asks for two intervals; FitLabels or FitLogLabels then deals with
    // the labels.
    const int most =
        std::max(2, MaxIntervals(layout.plotRight - layout.plotLeft, style.minTimeTickGap));
    LabelRoom room;
    room.map = AxisMap{layout.firstDay, layout.lastDay, static_cast<double>(layout.plotLeft),
                       static_cast<double>(layout.plotRight)};
    room.orientation = Qt::Horizontal;
    // The limit is the picture's width and not the plot's, so labels at the ends of the axis have
    // the space beside the plot as well.
    room.most = layout.size.width();
    room.gap = kSideBySideGap;
    const ValueRange days{layout.firstDay, layout.lastDay};
    if (chart.time == TimeAxis::LogDays) return FitLogLabels(LogTicks(days, most), room, labels);
    return FitLabels(NiceTicks(days, most, AxisFit::Tight), room, labels);
}

void ReduceTrend(const TrendChart& chart, const TrendLayout& layout, const ChartStyle& style,
                 TrendColumns& out) {
    out.timeTicks = TimeTicks(chart, layout, style, QFontMetricsF(LabelFont(style)));
    std::size_t seriesCount = 0;
    std::size_t stripCount = 0;
    for (const ChartPanel& panel : chart.panels) {
        for (const ChartStrip& strip : panel.strips) {
            seriesCount += strip.series.size();
            ++stripCount;
        }
    }
    // Entries are written by index below, so the sizes must be set first. Resizing keeps the inner
    // vectors already there, so a caller that passes the same `out` again can carry their storage
    // over.
    out.series.resize(seriesCount);
    out.references.resize(seriesCount);
    out.valueTicks.resize(stripCount);

    // Both counters run on across panels and never restart. If the first panel has strips of 2 and
    // 1 series, the second panel's first series is number 3 and its first strip number 2.
    // DrawTrendLines and DrawTrendFrame count in the same order, so the loops must be changed
    // together.
    std::size_t seriesIndex = 0;
    std::size_t stripIndex = 0;
    for (std::size_t p = 0; p < chart.panels.size(); ++p) {
        const ChartPanel& panel = chart.panels[p];
        for (std::size_t s = 0; s < panel.strips.size(); ++s) {
            const QRect& plot = layout.panels[p].plots[s];
            // The range gathers the extremes of the lines and their references over the whole
            // strip before the axis is fitted, so the series of a strip share one scale.
            ValueRange range;
            for (const ChartSeries& series : panel.strips[s].series) {
                range.Include(DecimateColumns(series.points, layout.firstDay, layout.lastDay,
                                              plot.width(), out.series[seriesIndex]));
                range.Include(DecimateColumns(series.reference, layout.firstDay, layout.lastDay,
                                              plot.width(), out.references[seriesIndex]));
                ++seriesIndex;
            }
            out.valueTicks[stripIndex++] =
                FitStripAxis(range, plot, layout.panels[p].labelBands[s], style);
        }
    }
}

namespace {

constexpr int kKeySwatchLength = 24;
constexpr int kKeyEntryGap = 16;

/// The key of a chart that compares runs: a bit of line in each run's style, then its name,
/// left to right along the top; a name too long for its share of the row is shortened with an
/// ellipsis.
void DrawRunKey(QPainter& painter, TextDrawer& text, const TrendChart& chart,
                const TrendLayout& layout, const ChartStyle& style) {
    // In a chart of fewer than two runs the layout gives the key no height, so its rectangle is
    // empty and nothing is drawn.
    if (layout.runKey.isEmpty() || chart.runs.empty()) return;
    text.SetFont(LabelFont(style));
    const QFontMetricsF metrics(LabelFont(style));
    const double count = static_cast<double>(chart.runs.size());
    const double share = (layout.size.width() - style.margin - layout.plotLeft) / count;
    // A picture 800 wide with margin 10, plots from 70 and three runs gives each run 720 / 3 =
    // 240, of which 240 - 24 - 4 - 16 = 196 is left for the name. The lower limit of 24 keeps some
    // room for a name when the shares get very small.
    const double most = std::max(share - kKeySwatchLength - kSwatchGap - kKeyEntryGap, 24.0);
    double x = layout.plotLeft;
    const double y = layout.runKey.top() + layout.runKey.height() / 2.0;
    for (const ChartRun& run : chart.runs) {
        const QColor colour = RunColour(style.text, run.line);
        painter.setPen(run.line == LineStyle::Solid ? WidePen(colour, kSwatchWidth)
                                                    : RunPen(colour, run.line));
        const double lineY = std::floor(y) + 0.5;
        painter.drawLine(QPointF(x, lineY), QPointF(x + kKeySwatchLength, lineY));
        x += kKeySwatchLength + kSwatchGap;
        const QString name = metrics.elidedText(run.name, Qt::ElideRight, most);
        painter.setPen(style.text);
        text.Draw(name, QPointF(x, y), Qt::AlignLeft | Qt::AlignVCenter);
        // The step uses the width of the shortened name, so entries close up to the left and a
        // short name does not take its full share.
        x += text.Width(name) + kKeyEntryGap;
    }
}

} // namespace

void DrawTrendFrame(QPainter& painter, TextDrawer& text, const TrendChart& chart,
                    const TrendLayout& layout, const std::vector<AxisTicks>& valueTicks,
                    const ChartStyle& style) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), layout.size), style.background);

    DrawRunKey(painter, text, chart, layout, style);

    text.SetFont(TitleFont(style));
    painter.setPen(style.text);
    for (std::size_t p = 0; p < chart.panels.size(); ++p) {
        text.Draw(chart.panels[p].title, layout.panels[p].title.topLeft(),
                  Qt::AlignLeft | Qt::AlignTop);
    }

    text.SetFont(LabelFont(style));
    // The height is that of the font set just before, so the label font must be in place by now.
    const double lineHeight = text.Height();
    std::size_t stripIndex = 0;
    for (std::size_t p = 0; p < chart.panels.size(); ++p) {
        const ChartPanel& panel = chart.panels[p];
        for (std::size_t s = 0; s < panel.strips.size(); ++s) {
            const QRect& plot = layout.panels[p].plots[s];
            const AxisTicks& ticks = valueTicks[stripIndex++];
            DrawPlotBox(painter, plot, style);
            DrawValueAxis(painter, text, plot, layout.panels[p].labelBands[s], ticks,
                          ValueAxisMap(ticks, plot), style);

            // The legend of each strip starts level with its plot, and `top` moves down by one
            // line for each line of text written.
            double top = plot.top();
            const std::vector<ChartSeries>& strip = panel.strips[s].series;
            const std::vector<bool> named = NamedInLegend(strip);
            for (std::size_t k = 0; k < strip.size(); ++k) {
                if (!named[k]) continue;
                const ChartSeries& series = strip[k];
                // The swatch sits at the middle of the entry's first line, even when the text
                // wraps. With top 100 and a line height of 14 it is drawn at 107.5, on a pixel
                // centre.
                const double y = std::floor(top + lineHeight / 2) + 0.5;
                const QPointF start(layout.legendLeft, y);
                const QPointF end(layout.legendLeft + kSwatchLength, y);
                const LineStyle line = RunLine(chart, series.run);
                if (line == LineStyle::Solid) {
                    // The outline is 4 wide and the colour over it 2, which leaves one pixel
                    // showing on each side, as SeriesLine does for the curve.
                    if (IsLightColour(series.colour)) {
                        painter.setPen(WidePen(OutlineColour(series.colour), kOutlineWidth));
                        painter.drawLine(start, end);
                    }
                    painter.setPen(WidePen(series.colour, kSwatchWidth));
                } else {
                    painter.setPen(RunPen(RunColour(series.colour, line), line));
                }
                painter.drawLine(start, end);
                painter.setPen(style.text);
                const double left = layout.legendLeft + kSwatchLength + kSwatchGap;
                const double room = layout.size.width() - style.margin - left;
                for (const QString& part : LegendLines(LegendText(series), room, text)) {
                    text.Draw(part, QPointF(left, top), Qt::AlignLeft | Qt::AlignTop);
                    top += lineHeight;
                }
            }
        }
    }
}

void ColumnPolyline(SeriesView series, const std::vector<ColumnExtremes>& columns, const AxisMap& x,
                    const AxisMap& y, QPolygonF& out) {
    // The scales are taken once here, so that each point costs one multiplication per axis.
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
        // A column adds between one and four points. Indexes first 10, min 14, max 12, last 19
        // give 10, 12, 14, 19; a column holding the single sample 7 gives one point, as every
        // later index is not above `previous` and is skipped. Both extremes are kept, so a short
        // spike still shows at its full height.
        std::size_t previous = column.first;
        out.append(point(previous));
        for (const std::size_t index : order) {
            if (index <= previous) continue;
            out.append(point(index));
            previous = index;
        }
    }
}

void DrawTrendLines(QPainter& painter, const TrendChart& chart, const TrendLayout& layout,
                    const TrendColumns& columns, const ChartStyle& style) {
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
            // Each strip replaces the clip of the one before. It holds lines, and the outlines
            // shifted by a pixel, inside their own plot, and the restore at the end gives the
            // caller's clip back.
            painter.setClipRect(plot);
            // Switched off again for every strip, because the curves of the strip before may have
            // turned it on; grid and marker lines stay sharp on one column.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(ThinPen(style.grid));
            for (const double day : columns.timeTicks.values)
                VerticalLine(painter, plot, timeMap(day));
            for (const DayMarker& marker : chart.markers) {
                // Written as a negation so that a marker whose day is not a number is skipped too.
                // LayoutTrendChart uses the same test.
                if (!(marker.day >= layout.firstDay && marker.day <= layout.lastDay)) continue;
                painter.setPen(MarkerPen(chart, marker, style));
                VerticalLine(painter, plot, timeMap(marker.day));
            }

            painter.setRenderHint(QPainter::Antialiasing, style.antialias);
            const std::vector<ChartSeries>& strip = panel.strips[s].series;
            for (std::size_t k = 0; k < strip.size(); ++k) {
                const auto& reference = columns.references[seriesIndex + k];
                // References are drawn ahead of all the curves and so lie beneath them. A
                // comparison shows only those of the first run.
                if (reference.empty() || (ComparesRuns(chart) && strip[k].run != 0)) continue;
                ColumnPolyline(strip[k].reference, reference, timeMap, valueMap, line);
                painter.setPen(ThinPen(ReferenceColour(strip[k].colour), Qt::DashLine));
                painter.drawPolyline(line);
            }
            // The curves are visited out of storage order, so their columns are found by the
            // strip's base index plus `k`; `seriesIndex` may move on only once the whole strip is
            // drawn.
            for (const std::size_t k : DrawingOrder(strip)) {
                const ChartSeries& series = strip[k];
                ColumnPolyline(series.points, columns.series[seriesIndex + k], timeMap, valueMap,
                               line);
                const LineStyle runLine = RunLine(chart, series.run);
                if (runLine == LineStyle::Solid) {
                    SeriesLine(painter, line, series.colour, scratch);
                } else {
                    painter.setPen(RunPen(RunColour(series.colour, runLine), runLine));
                    painter.drawPolyline(line);
                }
            }
            seriesIndex += strip.size();
        }
    }
    painter.restore();
}

void DrawTrendLabels(QPainter& painter, TextDrawer& text, const TrendChart& chart,
                     const TrendLayout& layout, const AxisTicks& timeTicks, const AxisMap& timeMap,
                     const ChartStyle& style) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    text.SetFont(LabelFont(style));
    for (std::size_t p = 0; p < chart.panels.size(); ++p) {
        if (layout.panels[p].plots.empty()) continue;
        const QRect& lowest = layout.panels[p].plots.back();
        // DrawBottomLabels returns where its labels end, which the unit below must clear. Without
        // finite ticks no labels are drawn and the plot's right edge stands in.
        const double labelsEnd =
            timeTicks.finite ? DrawBottomLabels(painter, text, lowest, timeTicks, timeMap, style)
                             : lowest.left() + lowest.width();
        if (p + 1 == chart.panels.size()) {
            const QString unit = !timeTicks.finite ? QStringLiteral("days: ") + NotFiniteNote()
                                 : chart.time == TimeAxis::LogDays
                                     ? QStringLiteral("days, log scale")
                                     : QStringLiteral("days");
            // The unit lines up with the legends unless the last label reaches that far: with
            // legends at 700 and labels ending at 705 it starts at 709.
            text.Draw(unit,
                      QPointF(std::max<double>(layout.legendLeft, labelsEnd + kSwatchGap),
                              lowest.top() + lowest.height() + kUnitDrop),
                      Qt::AlignLeft | Qt::AlignTop);
        }
    }

    for (std::size_t m = 0; m < chart.markers.size() && m < layout.markerRows.size(); ++m) {
        const int row = layout.markerRows[m];
        // The layout gives -1 to a marker outside the axis and to one whose label found no free
        // row. The latter still has its line from DrawTrendLines.
        if (row < 0) continue;
        const DayMarker& marker = chart.markers[m];
        painter.setPen(MarkerColour(chart, marker, style));
        // The rows were chosen from positions given by the layout's DayX, so `timeMap` has to span
        // the same days and plot edges, or labels in one row could overlap.
        const double left =
            MarkerLabelLeft(timeMap(marker.day), text.Width(marker.label), layout.size.width());
        text.Draw(marker.label, QPointF(left, layout.markerLabels.top() + row * text.Height()),
                  Qt::AlignLeft | Qt::AlignTop);
    }
}

} // namespace mirl
