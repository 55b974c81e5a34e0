#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include <vector>

#include "mirl/chart/chart_style.hpp"
#include "mirl/chart/sweep_frame.hpp"

class QPainter;

namespace mirl {

/// One line of an XY chart: a measure at each value of the swept parameter.
struct XyLine {
    QString name;          ///< the legend's text, such as "SgainVm = 2"
    QColor colour;         ///< an invalid colour takes the palette's next
    std::vector<double> x; ///< the parameter's values, increasing
    std::vector<double> y; ///< the measure at each; NaN or infinite breaks the line there
};

/// A measure against a parameter: one line per value of a second parameter.
struct XyChart {
    SweepTexts texts; ///< title, the parameter's name under the x axis, the measure's above y
    std::vector<XyLine> lines;
};

/// Where the plot of `chart` goes in a picture of `size`, and its axes.
SweepPlot LayoutXyChart(QSize size, const XyChart& chart, const ChartStyle& style = {});

/// Draws `chart` over the whole of a picture of `size`: each line through its points, with a
/// dot at each, a legend on the right.
void DrawXyChart(QPainter& painter, QSize size, const XyChart& chart, const ChartStyle& style = {});

} // namespace mirl
