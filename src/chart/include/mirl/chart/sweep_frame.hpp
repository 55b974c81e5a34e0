#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/chart_style.hpp"
#include "mirl/chart/nice_ticks.hpp"

class QPainter;

namespace mirl {

class TextDrawer;

/// Where a sweep chart (an XY chart or a heat map) puts its one plot, and the plot's axes.
struct SweepPlot {
    QRect plot;  ///< the area inside the frame
    AxisTicks x; ///< the swept parameter's axis, left to right
    AxisTicks y; ///< the measure's or the second parameter's axis, bottom to top
};

/// The texts round a sweep chart's plot.
struct SweepTexts {
    QString title;  ///< above the plot, in bold
    QString xLabel; ///< under the x axis's labels
    QString yLabel; ///< above the y axis's labels
};

/// Places the plot of a sweep chart in a picture of `size`: the title on top, the y axis's
/// label and tick labels to the left, the x axis's below, and `rightWidth` pixels on the right
/// for a legend or a colour bar. The ticks come from the ranges given, `x` and `y`, fitted as
/// `fit` says; a loose y axis (a measure) gets some room beyond the data.
SweepPlot LayoutSweepPlot(QSize size, const SweepTexts& texts, ValueRange x, ValueRange y,
                          AxisFit fit, int rightWidth, const ChartStyle& style);

/// The map of a sweep chart's y axis of `ticks` onto the height of `plot`, low values at the
/// bottom edge and high at the top.
AxisMap SweepValueMap(const AxisTicks& ticks, const QRect& plot);

/// Draws the background, the title, the axis labels, the plot box and both axes with their
/// gridlines and tick labels.
void DrawSweepFrame(QPainter& painter, TextDrawer& text, QSize size, const SweepTexts& texts,
                    const SweepPlot& layout, const ChartStyle& style);

} // namespace mirl
