#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include <vector>

#include "mirl/chart/chart_style.hpp"
#include "mirl/chart/sweep_frame.hpp"

class QPainter;

namespace mirl {

/// A measure over two parameters: a cell per pair of values, coloured by the measure.
struct HeatMap {
    SweepTexts texts;           ///< title, the first parameter under x, the second above y
    QString valueLabel;         ///< the measure's name, over the colour scale
    std::vector<double> x;      ///< the first parameter's values, increasing: the columns
    std::vector<double> y;      ///< the second's, increasing: the rows, from the bottom
    std::vector<double> values; ///< y.size() rows of x.size() values, the lowest row first;
                                ///< NaN or infinite: no result, a grey cell
};

/// The edges of the cells centred on `centres` (increasing): halfway between neighbours, and as
/// far beyond the first and last as the neighbouring half gap; a lone centre gets a cell 1 wide.
std::vector<double> CellEdges(const std::vector<double>& centres);

/// The colour scale: `share` 0 (the least value) to 1 (the greatest) through dark blue, teal and
/// green to yellow (matplotlib's "viridis": even in lightness, readable in grey and by the
/// colour-blind).
QColor ScaleColour(double share);

/// Where the cells of `map` go in a picture of `size`, and the axes over their edges.
SweepPlot LayoutHeatMap(QSize size, const HeatMap& map, const ChartStyle& style = {});

/// Draws `map` over the whole of a picture of `size`, with its colour scale on the right.
void DrawHeatMap(QPainter& painter, QSize size, const HeatMap& map, const ChartStyle& style = {});

} // namespace mirl
