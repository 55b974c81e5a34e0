#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstddef>
#include <vector>

#include "mirl/chart/chart_style.hpp"
#include "mirl/chart/series_view.hpp"

class QPainter;

namespace mirl {

/// How the lines of a run are drawn in a chart that compares runs.
enum class LineStyle { Solid, Dashed, Dotted, DashDotted, Pale };

/// One variable over time.
struct ChartSeries {
    QString name; ///< the model's symbol, "Vm"
    QString unit; ///< "Goods"; empty for a pure number
    QColor colour;
    SeriesView points;
    SeriesView reference; ///< the level the variable is steered to, drawn dashed; empty: none
    QString caption;      ///< the plain name, "Inventory"; empty: the symbol names it alone
    std::size_t run = 0;  ///< the run it belongs to, in TrendChart::runs
};

/// A band of the chart with a value axis of its own; it shows one variable, or a few of the same
/// size and unit.
struct ChartStrip {
    std::vector<ChartSeries> series;
};

/// A titled group of strips, such as a sector's variables.
struct ChartPanel {
    QString title;
    std::vector<ChartStrip> strips;
};

/// A day marked by a vertical line across every strip, labelled at the top of the chart.
struct DayMarker {
    double day = 0;
    QString label;       ///< the controls changed that day and the texts they took
    std::size_t run = 0; ///< the run it was made in, in TrendChart::runs
};

/// A run of a chart that compares several: its name in the chart's key and how its lines, and
/// its markers, are drawn.
struct ChartRun {
    QString name;
    LineStyle line = LineStyle::Solid;
};

/// What the days of a chart are.
enum class TimeAxis {
    Days,    ///< days, on a straight axis
    LogDays, ///< the base-10 logarithm of the days since the run's start, labelled in days
};

/// Panels stacked from top to bottom over one time axis in days. The series are borrowed: they
/// must outlive every drawing of the chart.
struct TrendChart {
    std::vector<ChartPanel> panels;
    double firstDay = 0; ///< the time axis's left end
    double lastDay = 1;  ///< its right end
    std::vector<DayMarker> markers;
    /// The runs compared; with two or more a key above the plots names them, each series and
    /// marker is drawn in its run's style, and a strip's legend names each variable once. With
    /// fewer, every line is solid and every marker dashed.
    std::vector<ChartRun> runs;
    TimeAxis time = TimeAxis::Days;
};

/// Adds `run`'s lines to `chart` as a run of its own, named and drawn as `key` says: the series
/// of each of `run`'s strips join the strip in the same place of `chart`, its markers join the
/// chart's. `chart`'s own lines, when it compares no runs yet, become its first run,
/// `firstName`. The lines added are borrowed as `run`'s are.
void AddRun(TrendChart& chart, const TrendChart& run, const ChartRun& key,
            const QString& firstName);

/// Where each part of a trend chart goes in a picture of a given size. It depends on the size,
/// the panels, their strips and legends and the markers, never on the values: a live chart keeps
/// its place while the data moves.
struct TrendLayout {
    struct Panel {
        QRect title;
        std::vector<QRect>
            plots; ///< one per strip: the area inside the frame the lines are drawn in
        /// One per strip: the rows its value labels may take, its plot's and half the gap to a
        /// strip above or below it (not into the title or the time labels).
        std::vector<QRect> labelBands;
        QRect timeLabels; ///< the time axis's labels beneath the last strip
    };
    QSize size;
    QRect runKey;                ///< the key naming the runs compared; empty when there are none
    QRect markerLabels;          ///< rows of the markers' labels; empty when there are none
    std::vector<int> markerRows; ///< the row each marker's label is in; -1: none (not on the axis,
                                 ///< or no row had room)
    std::vector<Panel> panels;
    int plotLeft = 0;    ///< the plots' left edge
    int plotRight = 0;   ///< one past the plots' last column
    int legendLeft = 0;  ///< the legends' left edge, right of the plots
    double firstDay = 0; ///< the day at the plots' left edge
    double lastDay = 1;  ///< the day at their right edge

    /// The x of `day` in pixels.
    double DayX(double day) const;
};

class TextCache;

/// The layout of `chart` in a picture of `size` pixels; the markers' labels measured through
/// `texts` when one is given, as a live chart that lays itself out again and again writes them.
TrendLayout LayoutTrendChart(QSize size, const TrendChart& chart, const ChartStyle& style = {},
                             TextCache* texts = nullptr);

/// Draws `chart` over the whole of a picture of `size` pixels, onto any painter: an image, an
/// SVG generator, a widget.
void DrawTrendChart(QPainter& painter, QSize size, const TrendChart& chart,
                    const ChartStyle& style = {});

} // namespace mirl
