#pragma once

#include <QColor>
#include <QPolygonF>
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

/// A stretch of a line between missing results, in pixels. A stretch with no more than one point
/// in each pixel column of the plot keeps every point; a longer one keeps the first, last, least
/// and greatest point of each column, in order, so that no spike is lost while a line of millions
/// of runs is drawn as a few thousand points.
struct XyStretch {
    QPolygonF points;
    bool reduced = false; ///< some column held more than one point
};

/// The stretches `line` is drawn as on the plot of `layout`: one for each run of finite points.
std::vector<XyStretch> XyLineStretches(const XyLine& line, const SweepPlot& layout);

/// Draws `chart` over the whole of a picture of `size`: each line through its points, with a
/// dot at each where no column holds more than one, a legend on the right.
void DrawXyChart(QPainter& painter, QSize size, const XyChart& chart, const ChartStyle& style = {});

} // namespace mirl
