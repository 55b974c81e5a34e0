#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

#include "mirl/chart/chart_style.hpp"
#include "mirl/chart/series_view.hpp"

class QPainter;

namespace mirl {

/// One variable over time.
struct ChartSeries {
    QString name; ///< "Vm"
    QString unit; ///< "Goods"; empty for a pure number
    QColor colour;
    SeriesView points;
    SeriesView reference; ///< the level the variable is steered to, drawn dashed; empty: none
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
    QString label; ///< the control changed that day
};

/// Panels stacked from top to bottom over one time axis in days. The series are borrowed: they
/// must outlive every drawing of the chart.
struct TrendChart {
    std::vector<ChartPanel> panels;
    double firstDay = 0; ///< the time axis's left end
    double lastDay = 1;  ///< its right end
    std::vector<DayMarker> markers;
};

/// Where each part of a trend chart goes in a picture of a given size. It depends on the size,
/// the panels, their strips and legends and the markers, never on the values: a live chart keeps
/// its place while the data moves.
struct TrendLayout {
    struct Panel {
        QRect title;
        std::vector<QRect>
            plots;        ///< one per strip: the area inside the frame the lines are drawn in
        QRect timeLabels; ///< the time axis's labels beneath the last strip
    };
    QSize size;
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

/// The layout of `chart` in a picture of `size` pixels.
TrendLayout LayoutTrendChart(QSize size, const TrendChart& chart, const ChartStyle& style = {});

/// Draws `chart` over the whole of a picture of `size` pixels, onto any painter: an image, an
/// SVG generator, a widget.
void DrawTrendChart(QPainter& painter, QSize size, const TrendChart& chart,
                    const ChartStyle& style = {});

} // namespace mirl
