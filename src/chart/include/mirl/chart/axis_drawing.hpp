#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRect>

#include "mirl/chart/chart_style.hpp"
#include "mirl/chart/nice_ticks.hpp"

class QPainter;

namespace mirl {

class TextDrawer;

/// A straight map from values to pixels: `low` goes to `from`, `high` to `to`. An axis without
/// width (high <= low, or an end that is NaN) puts every value in the middle; ends near the
/// largest double do not overflow.
struct AxisMap {
    double low = 0;
    double high = 1;
    double from = 0;
    double to = 1;

    double operator()(double value) const {
        // In halves: (value - low) and (high - low) may overflow where their halves do not, and
        // halving is exact, so the pixels are those of the plain formula.
        const double half = high / 2 - low / 2;
        if (!(half > 0)) return from / 2 + to / 2;
        return from + (value / 2 - low / 2) * ((to - from) / half);
    }
    /// Pixels per unit of value; 0 for an axis without width.
    double Scale() const {
        const double half = high / 2 - low / 2;
        return half > 0 ? (to - from) / half / 2 : 0;
    }
};

/// Pixels between a value axis's end ticks and its plot's frame, so a line along an end shows.
inline constexpr double kValueInset = 2;

/// The map of a value axis of `ticks` onto the height of `plot`, low values at the bottom.
AxisMap ValueAxisMap(const AxisTicks& ticks, const QRect& plot);

/// The map of an axis of `ticks` onto the width of `plot`, low values at the left.
AxisMap HorizontalAxisMap(const AxisTicks& ticks, const QRect& plot);

/// Most intervals between labelled ticks on `pixels` of axis, each at least `minGap` apart.
int MaxIntervals(int pixels, int minGap);

/// A value axis for `range`: round ticks at most `maxIntervals` apart, reaching a little
/// beyond the data (a twentieth of its span either way, never across zero), so that a line along
/// an end stays clear of the frame and a live chart's moving data stays inside for a while.
AxisTicks FitValueAxis(const ValueRange& range, int maxIntervals);

/// What an axis that is not finite shows in place of its labels.
QString NotFiniteNote();

/// `range` widened about its middle to span at least a fifth of its largest size (a tenth of the
/// value either way), so that a settled value shows as a level line with labels of a sensible
/// length, not as a wiggle of its last digits magnified to the plot's height.
ValueRange WithLeastSpan(const ValueRange& range);

/// The room a value axis's labels have left of `plot`, pixels.
double ValueLabelRoom(const QRect& plot);

/// True when every label of `ticks`, written in `metrics`, fits in `room` pixels.
bool LabelsFit(const AxisTicks& ticks, const QFontMetricsF& metrics, double room);

/// The label font and the title font of a style.
QFont LabelFont(const ChartStyle& style);
QFont TitleFont(const ChartStyle& style);

/// A value axis: light horizontal gridlines across `plot` at the ticks and their labels
/// right-aligned left of it, each at its tick or, near an end, pulled into the rows of
/// `labelBand` (the plot's, or a little more), so that the labels of strips stacked close
/// together never overlap. The labels are drawn as the
/// ticks have them (FitLabels chose them to fit); a tick without a label has its gridline only,
/// and a label wider than the room left of the plot is left out rather than cut. An axis that is
/// not finite has no ticks: it says so in place of its labels.
void DrawValueAxis(QPainter& painter, TextDrawer& text, const QRect& plot, const QRect& labelBand,
                   const AxisTicks& ticks, const AxisMap& map, const ChartStyle& style);

/// Light vertical gridlines across `plot` at the ticks of a horizontal axis.
void DrawVerticalGrid(QPainter& painter, const QRect& plot, const AxisTicks& ticks,
                      const AxisMap& map, const ChartStyle& style);

/// Short tick marks under `plot` and the ticks' labels beneath them, centred on the marks (the
/// ticks without a label have their mark only); returns the right edge of the last label.
double DrawBottomLabels(QPainter& painter, TextDrawer& text, const QRect& plot,
                        const AxisTicks& ticks, const AxisMap& map, const ChartStyle& style);

/// The plot's background and the frame just outside it.
void DrawPlotBox(QPainter& painter, const QRect& plot, const ChartStyle& style);

} // namespace mirl
