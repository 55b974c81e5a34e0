#pragma once

#include <QFontMetricsF>
#include <QPolygonF>
#include <QString>

#include <utility>
#include <vector>

#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/column_decimation.hpp"
#include "mirl/chart/nice_ticks.hpp"
#include "mirl/chart/trend_chart.hpp"

class QPainter;

namespace mirl {

class TextDrawer;

// The parts of a trend chart's drawing, shared by the one-off drawing and the live canvas. The
// frame is what stays while the data moves on: backgrounds, titles, legends, value axes. The
// data layer is the rest: time gridlines and labels, markers, references and the series.

/// The series of a chart reduced to the pixel columns of its layout, and the axes they need.
struct TrendColumns {
    AxisTicks timeTicks;
    std::vector<AxisTicks> valueTicks;                   ///< per strip, panel after panel
    std::vector<std::vector<ColumnExtremes>> series;     ///< per series, strip after strip
    std::vector<std::vector<ColumnExtremes>> references; ///< the same for the references
};

/// Reduces the series of `chart` to the columns of `layout` and works out the time axis and
/// each strip's value axis from what is in view.
void ReduceTrend(const TrendChart& chart, const TrendLayout& layout, const ChartStyle& style,
                 TrendColumns& out);

/// A strip's value axis over `plot`, the same in a one-off drawing and a live one: round ticks
/// for `range` made at least WithLeastSpan wide, as many as the plot's height allows with labels
/// that fit left of it (fewer, with shorter labels, when they would not), labelled as FitLabels
/// finds room for in the rows of `labelBand`.
AxisTicks FitStripAxis(const ValueRange& range, const QRect& plot, const QRect& labelBand,
                       const ChartStyle& style);

/// The days at the ends of a chart's time axis: its first and last days, or a span round them
/// when they are the same.
std::pair<double, double> TimeAxisEnds(const TrendChart& chart);

/// The ticks of the time axis over `layout`'s plots, labelled as FitLabels (FitLogLabels on a
/// log scale) finds room for along the plots' width in the picture, written in `labels` (the
/// metrics of the style's label font); two intervals at least, so that a narrow chart has two
/// ticks to label. None, marked not finite, when the chart's first or last day is not finite
/// (the time labels then say so).
AxisTicks TimeTicks(const TrendChart& chart, const TrendLayout& layout, const ChartStyle& style,
                    const QFontMetricsF& labels);

/// Backgrounds, panel titles, plot frames, value axes and legends over the whole picture.
void DrawTrendFrame(QPainter& painter, TextDrawer& text, const TrendChart& chart,
                    const TrendLayout& layout, const std::vector<AxisTicks>& valueTicks,
                    const ChartStyle& style);

/// The data layer's lines through the painter: time gridlines, markers, references, series.
void DrawTrendLines(QPainter& painter, const TrendChart& chart, const TrendLayout& layout,
                    const TrendColumns& columns, const ChartStyle& style);

/// The data layer's texts: each panel's time labels, the time axis's unit and the markers'
/// labels; `timeMap` places days in pixels.
void DrawTrendLabels(QPainter& painter, TextDrawer& text, const TrendChart& chart,
                     const TrendLayout& layout, const AxisTicks& timeTicks, const AxisMap& timeMap,
                     const ChartStyle& style);

/// The line through a series's columns in time order, each point once, in pixels.
void ColumnPolyline(SeriesView series, const std::vector<ColumnExtremes>& columns, const AxisMap& x,
                    const AxisMap& y, QPolygonF& out);

/// The colour a dashed reference line takes: a pale colour would vanish in the dashes.
QColor ReferenceColour(const QColor& colour);

/// The left edge of a marker's label `width` pixels wide: centred on the marker's `x`, kept in
/// the picture.
double MarkerLabelLeft(double x, double width, int pictureWidth);

/// A series's legend: its plain name, its unit and its symbol, "Inventory, Goods (Vm)"; without
/// a plain name the symbol leads, "errVm, Goods"; without a unit the comma and the unit are left
/// out.
QString LegendText(const ChartSeries& series);

/// True for a chart that compares two runs or more.
bool ComparesRuns(const TrendChart& chart);

/// How the lines of run `run` of `chart` are drawn: solid in a chart that compares no runs.
LineStyle RunLine(const TrendChart& chart, std::size_t run);

/// The colour of a line drawn in `line` for a series of `colour`: the same colour solid, paler
/// for a pale comparison, the colour of a dashed reference for the dashed and dotted styles.
QColor RunColour(const QColor& colour, LineStyle line);

/// The colour of a marker's line and label: paler for a pale comparison's markers.
QColor MarkerColour(const TrendChart& chart, const DayMarker& marker, const ChartStyle& style);

/// For each series of a strip, whether the legend names it: the first series of each name.
std::vector<bool> NamedInLegend(const std::vector<ChartSeries>& strip);

} // namespace mirl
