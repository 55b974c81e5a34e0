#pragma once

#include <QFontMetricsF>

#include <limits>

#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/nice_ticks.hpp"

namespace mirl {

/// Least pixels between two labels side by side, under a plot.
inline constexpr double kSideBySideGap = 3;
/// Least pixels between two labels one above the other, left of a plot.
inline constexpr double kStackedGap = 2;

/// The room the labels of one axis have, in pixels along it.
struct LabelRoom {
    AxisMap map; ///< where each tick lies along the axis
    /// Vertical: labels stacked, each a text's height, one near an end pulled inside
    /// least..most; horizontal: side by side, each its text's width, centred on its tick.
    Qt::Orientation orientation = Qt::Vertical;
    double least = 0; ///< the labels keep between these two pixels
    double most = 0;
    double across = std::numeric_limits<double>::infinity(); ///< vertical: a label's widest
    double gap = 0;                                          ///< least pixels between two labels
};

/// The room of the labels of a value axis placed by `map`: the rows of `band` (the plot's own, or
/// more), and the room left of `plot` (ValueLabelRoom).
LabelRoom ValueAxisRoom(const AxisMap& map, const QRect& plot, const QRect& band);

/// The middle of a stacked label of `height` for a tick at `y`: at the tick, or as near it as
/// keeps the whole label between `least` and `most`.
double StackedLabelCentre(double y, double least, double most, double height);

/// True when every label of `ticks` keeps within `room` and no two touch.
bool LabelsFitRoom(const AxisTicks& ticks, const LabelRoom& room, const QFontMetricsF& metrics);

/// `ticks` labelled so that the labels fit `room` and stay evenly spaced: at the multiples of
/// the finest step of the ticks' series (their own or a coarser one, LabelledAt) whose labels
/// all fit, two of them at least. Where none fits whole, the first that fits without a label at
/// one end or both (one that the picture's edge would cut, or that is pulled in against its
/// neighbour); else two labels alone, the end ticks' or the two furthest apart that fit; else
/// one label, the one that fits nearest its tick, the roundest of those; else none.
AxisTicks FitLabels(const AxisTicks& ticks, const LabelRoom& room, const QFontMetricsF& metrics);

/// The same for the ticks of a logarithmic axis (LogTicks): all of them where they all fit;
/// else the powers of ten alone, every one or every second, third, ... of them, the others kept
/// as gridlines (these may go without an end label); else two labels alone or one, as FitLabels.
AxisTicks FitLogLabels(const AxisTicks& ticks, const LabelRoom& room, const QFontMetricsF& metrics);

} // namespace mirl
