#include "mirl/chart/trend_canvas.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mirl/chart/axis_labels.hpp"
#include "mirl/chart/trend_drawing.hpp"

namespace mirl {

namespace {

constexpr int kDash = 4;       // columns on, then off, along a dashed reference
constexpr int kMarkerDash = 3; // rows on, then off, down a marker's line
// A value axis is kept while the data stays inside it and the axis it would get afresh spans
// more than this share of it.
constexpr double kKeepShare = 0.4;
// Column widths keep this many bits of mantissa: the span of the view, worked out from days
// that differ at every update, comes out a little different each time, and the columns must
// stay put (and be the ones a fresh canvas would take).
constexpr int kWidthBits = 30;

double SnappedWidth(double width) {
    int exponent = 0;
    const double mantissa = std::frexp(width, &exponent);
    return std::ldexp(std::round(std::ldexp(mantissa, kWidthBits)), exponent - kWidthBits);
}

bool SameSeries(const ChartSeries& a, const ChartSeries& b) {
    return a.name == b.name && a.unit == b.unit && a.colour == b.colour && a.caption == b.caption &&
           a.run == b.run;
}

bool SameMarker(const DayMarker& a, const DayMarker& b) {
    return a.day == b.day && a.run == b.run && a.label == b.label;
}

bool SameRun(const ChartRun& a, const ChartRun& b) {
    return a.name == b.name && a.line == b.line;
}

/// Rows on, then off, down the line of a marker drawn in `line`; 0 for a solid line.
int MarkerDash(const TrendChart& chart, const DayMarker& marker) {
    if (!ComparesRuns(chart)) return kMarkerDash;
    switch (RunLine(chart, marker.run)) {
    case LineStyle::Solid:
    case LineStyle::Pale:
        return 0;
    case LineStyle::Dotted:
        return 1;
    case LineStyle::Dashed:
    case LineStyle::DashDotted:
        break;
    }
    return kMarkerDash;
}

bool SameStrips(const ChartPanel& a, const ChartPanel& b) {
    if (a.title != b.title || a.strips.size() != b.strips.size()) return false;
    for (std::size_t s = 0; s < a.strips.size(); ++s) {
        const auto& left = a.strips[s].series;
        const auto& right = b.strips[s].series;
        if (!std::equal(left.begin(), left.end(), right.begin(), right.end(), SameSeries))
            return false;
    }
    return true;
}

/// Axes with the same ends and step have the same ticks and labels.
bool SameAxis(const AxisTicks& a, const AxisTicks& b) {
    return a.low == b.low && a.high == b.high && a.step == b.step && !a.values.empty() &&
           !b.values.empty();
}

/// The axis to show: the one shown while it still suits `range`, else one fitted afresh, as the
/// one-off drawing fits it.
AxisTicks KeptAxis(const AxisTicks& shown, const ValueRange& range, const QRect& plot,
                   const QRect& labelBand, const ChartStyle& style) {
    if (!shown.values.empty()) {
        if (range.Empty()) return shown;
        const bool inside = range.min >= shown.low && range.max <= shown.high;
        const int maxIntervals = MaxIntervals(plot.height(), style.minValueTickGap);
        if (inside &&
            NiceSpan(WithLeastSpan(range), maxIntervals) > kKeepShare * (shown.high - shown.low))
            return shown;
    }
    return FitStripAxis(range, plot, labelBand, style);
}

/// True when the anchored column k is in a dash of a dashed reference.
bool InDash(std::int64_t k) {
    constexpr std::int64_t period = 2 * kDash;
    return ((k % period) + period) % period < kDash;
}

RowRun Grown(RowRun centre, RowRun before, RowRun after) {
    RowRun grown{centre.top - 1, centre.bottom + 1};
    for (const RowRun& side : {before, after}) {
        if (side.empty()) continue;
        grown.top = std::min(grown.top, side.top);
        grown.bottom = std::max(grown.bottom, side.bottom);
    }
    return grown;
}

} // namespace

TrendCanvas::TrendCanvas(QSize size, const ChartStyle& style)
    : style_(style), labelMetrics_(LabelFont(style)), image_(size, QImage::Format_RGB32),
      frame_(size, QImage::Format_RGB32) {}

std::vector<AxisTicks> TrendCanvas::valueTicks() const {
    std::vector<AxisTicks> ticks;
    for (const StripState& strip : strips_)
        ticks.push_back(strip.ticks);
    return ticks;
}

void TrendCanvas::SetStyle(const ChartStyle& style) {
    style_ = style;
    labelMetrics_ = QFontMetricsF(LabelFont(style));
    texts_.Clear();
    frameValid_ = false;
    layoutValid_ = false;
}

void TrendCanvas::Resize(QSize size) {
    if (size == image_.size()) return;
    image_ = QImage(size, QImage::Format_RGB32);
    frame_ = QImage(size, QImage::Format_RGB32);
    frameValid_ = false;
    layoutValid_ = false;
}

bool TrendCanvas::SameShape(const TrendChart& chart) const {
    if (!std::equal(chart.panels.begin(), chart.panels.end(), shape_.panels.begin(),
                    shape_.panels.end(), SameStrips))
        return false;
    return chart.time == shape_.time && std::equal(chart.runs.begin(), chart.runs.end(),
                                                   shape_.runs.begin(), shape_.runs.end(), SameRun);
}

void TrendCanvas::TakeShape(const TrendChart& chart) {
    series_.clear();
    strips_.clear();
    std::size_t p = 0;
    for (const ChartPanel& panel : chart.panels) {
        std::size_t s = 0;
        for (const ChartStrip& strip : panel.strips) {
            StripState state;
            state.plot = layout_.panels[p].plots[s];
            state.labelBand = layout_.panels[p].labelBands[s++];
            state.firstSeries = series_.size();
            state.seriesCount = strip.series.size();
            state.written.assign(static_cast<std::size_t>(std::max(state.plot.width(), 0)), {});
            strips_.push_back(std::move(state));
            for (const ChartSeries& series : strip.series) {
                SeriesState one;
                const LineStyle line = RunLine(chart, series.run);
                one.colour = RunColour(series.colour, line).rgb();
                one.outlined = line == LineStyle::Solid && IsLightColour(series.colour);
                one.outline = OutlineColour(series.colour).rgb();
                one.referenceColour = ReferenceColour(series.colour).rgb();
                one.hasReference = !ComparesRuns(chart) || series.run == 0;
                one.dashed = line != LineStyle::Solid && line != LineStyle::Pale;
                one.run = series.run;
                series_.push_back(std::move(one));
            }
            // The later runs first, so that the first run's lines lie on top and a pale
            // comparison behind.
            StripState& placed = strips_.back();
            for (std::size_t i = 0; i < placed.seriesCount; ++i)
                placed.paintOrder.push_back(placed.firstSeries + i);
            std::stable_sort(
                placed.paintOrder.begin(), placed.paintOrder.end(),
                [this](std::size_t a, std::size_t b) { return series_[a].run > series_[b].run; });
        }
        ++p;
    }
}

void TrendCanvas::Restore(const QRect& rect) {
    const QRect clipped = rect & image_.rect();
    if (clipped.isEmpty()) return;
    const auto offset = static_cast<std::size_t>(clipped.left()) * sizeof(QRgb);
    const auto bytes = static_cast<std::size_t>(clipped.width()) * sizeof(QRgb);
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        std::memcpy(image_.scanLine(y) + offset, frame_.constScanLine(y) + offset, bytes);
}

void TrendCanvas::Run(StripState& strip, int column, RowRun rows, QRgb colour, int dash) {
    const QRect& plot = strip.plot;
    // In a picture too small for its strips at their least height the lowest run out of it.
    rows.top = std::max({rows.top, plot.top(), 0});
    rows.bottom = std::min({rows.bottom, plot.bottom(), image_.height() - 1});
    if (rows.empty() || column < 0 || column >= plot.width() ||
        plot.left() + column >= image_.width())
        return;
    QRgb* pixel = pixels_ + static_cast<std::ptrdiff_t>(rows.top) * stride_ + plot.left() + column;
    for (int row = rows.top; row <= rows.bottom; ++row, pixel += stride_) {
        if (dash == 0 || ((row - plot.top()) / dash) % 2 == 0) *pixel = colour;
    }
    RowRun& written = strip.written[static_cast<std::size_t>(column)];
    if (written.empty()) {
        written = rows;
    } else {
        written.top = std::min(written.top, rows.top);
        written.bottom = std::max(written.bottom, rows.bottom);
    }
}

QRect TrendCanvas::FrameStrip(StripState& strip) {
    const QRect& plot = strip.plot;
    // The plot, its frame and its value labels to the left.
    const int top = std::min(plot.top() - 1, strip.labelBand.top());
    const int bottom = std::max(plot.bottom() + 1, strip.labelBand.bottom());
    const QRect area(0, top, plot.left() + plot.width() + 1, bottom - top + 1);
    {
        QPainter painter(&frame_);
        painter.setClipRect(area);
        painter.fillRect(area, style_.background);
        TextDrawer text(painter, &texts_);
        text.SetFont(LabelFont(style_));
        DrawPlotBox(painter, plot, style_);
        DrawValueAxis(painter, text, plot, strip.labelBand, strip.ticks,
                      ValueAxisMap(strip.ticks, plot), style_);
    }
    ++axisDraws_;
    Restore(area);
    return area;
}

void TrendCanvas::ShiftPlot(StripState& strip, int shift) {
    const QRect& plot = strip.plot;
    const int inside = std::min(plot.width(), image_.width() - plot.left());
    const auto bytes = static_cast<std::size_t>(std::max(inside - shift, 0)) * sizeof(QRgb);
    for (int y = std::max(plot.top(), 0); y <= std::min(plot.bottom(), image_.height() - 1); ++y) {
        QRgb* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + plot.left();
        std::memmove(row, row + shift, bytes);
    }
    // The last `shift` columns still hold what they held, and are painted again.
    std::move(strip.written.begin() + shift, strip.written.end(), strip.written.begin());
}

void TrendCanvas::PaintColumns(StripState& strip, int from, int to) {
    const QRect& plot = strip.plot;
    from = std::max(from, 0);
    to = std::min(to, plot.width() - 1);
    if (from > to) return;

    // Put the frame back under whatever was written in these columns.
    const QRgb* frame = reinterpret_cast<const QRgb*>(frame_.constBits());
    for (int c = from; c <= to; ++c) {
        RowRun& written = strip.written[static_cast<std::size_t>(c)];
        const std::ptrdiff_t x = plot.left() + c;
        for (std::ptrdiff_t row = written.top; row <= written.bottom; ++row)
            pixels_[row * stride_ + x] = frame[row * stride_ + x];
        written = {};
    }

    const auto columnOf = [&](double day) {
        return static_cast<int>(AnchoredColumn(day, dayPerColumn_) - leftmost_);
    };
    const RowRun fullHeight{plot.top(), plot.bottom()};
    for (const double day : timeTicks_.values) {
        const int c = columnOf(day);
        if (c >= from && c <= to) Run(strip, c, fullHeight, style_.grid.rgb());
    }
    for (const DayMarker& marker : shape_.markers) {
        if (!(marker.day >= layout_.firstDay && marker.day <= layout_.lastDay)) continue;
        const int c = std::min(columnOf(marker.day), plot.width() - 1);
        if (c >= from && c <= to) {
            Run(strip, c, fullHeight, MarkerColour(shape_, marker, style_).rgb(),
                MarkerDash(shape_, marker));
        }
    }

    const auto begin = series_.begin() + static_cast<std::ptrdiff_t>(strip.firstSeries);
    const auto end = begin + static_cast<std::ptrdiff_t>(strip.seriesCount);
    for (auto series = begin; series != end; ++series) {
        if (!series->hasReference) continue;
        for (int c = from; c <= to; ++c) {
            const std::int64_t k = leftmost_ + c;
            if (InDash(k)) Run(strip, c, series->reference.Rows(k), series->referenceColour);
        }
    }
    for (const std::size_t index : strip.paintOrder) {
        const SeriesState* series = &series_[index];
        const ColumnTrack& track = series->points;
        if (series->outlined) {
            // Neighbours outside the view do not count: what the track holds there depends on
            // how long it has followed the series.
            for (int c = from; c <= to; ++c) {
                const std::int64_t k = leftmost_ + c;
                const RowRun centre = track.Rows(k);
                if (centre.empty()) continue;
                const RowRun before = c > 0 ? track.Rows(k - 1) : RowRun{};
                const RowRun after = c + 1 < plot.width() ? track.Rows(k + 1) : RowRun{};
                Run(strip, c, Grown(centre, before, after), series->outline);
            }
        }
        for (int c = from; c <= to; ++c) {
            const std::int64_t k = leftmost_ + c;
            if (!series->dashed || InDash(k)) Run(strip, c, track.Rows(k), series->colour);
        }
    }
}

QRegion TrendCanvas::Draw(const TrendChart& chart) {
    if (image_.isNull()) return {};
    bool full = !frameValid_;

    // The layout follows the shape and the size, never the data; of the markers, only those in
    // view count, so that one leaving the view on the left changes nothing.
    const auto [firstDay, lastDay] = TimeAxisEnds(chart);
    std::vector<DayMarker> inView;
    for (const DayMarker& marker : chart.markers) {
        if (marker.day >= firstDay && marker.day <= lastDay) inView.push_back(marker);
    }
    // With none in view, one of the others keeps the row of their labels, as the layout keeps
    // it for a chart with markers, so that the plots do not jump when one comes into view.
    if (inView.empty() && !chart.markers.empty()) inView.push_back(chart.markers.back());
    const bool shapeChanged = !layoutValid_ || !SameShape(chart);
    if (shapeChanged) {
        shape_ = chart;
        shape_.markers = std::move(inView);
        layout_ = LayoutTrendChart(image_.size(), shape_, style_, &texts_);
        TakeShape(shape_);
        layoutValid_ = true;
        full = true;
    }
    shape_.firstDay = chart.firstDay;
    shape_.lastDay = chart.lastDay;
    layout_.firstDay = firstDay;
    layout_.lastDay = lastDay;

    // Columns as wide as the view's span over the plots' width, anchored to the days.
    const int width = layout_.plotRight - layout_.plotLeft;
    const double dayPerColumn = SnappedWidth((lastDay - firstDay) / width);
    if (shapeChanged || dayPerColumn != dayPerColumn_) {
        dayPerColumn_ = dayPerColumn;
        for (SeriesState& series : series_) {
            series.points.Reset(dayPerColumn_);
            series.reference.Reset(dayPerColumn_);
        }
        full = true;
    }
    const std::int64_t rightmost = AnchoredColumn(lastDay, dayPerColumn_);
    const std::int64_t leftmost = rightmost - width + 1;
    const bool shifted = leftmost != leftmost_;
    const std::int64_t shiftedFrom = leftmost_;
    leftmost_ = leftmost;

    // Markers that came or went in view: their columns are painted again, from the first of them.
    std::optional<std::int64_t> markedFrom;
    const bool markersChanged = !shapeChanged && ChangedMarkers(inView, markedFrom);
    if (markersChanged) shape_.markers = std::move(inView);

    // The markers' labels move with the view: their rows are worked out again, and a row more or
    // less moves every plot.
    if (!shapeChanged && (markersChanged || (shifted && !shape_.markers.empty()))) {
        TrendLayout layout = LayoutTrendChart(image_.size(), shape_, style_, &texts_);
        if (layout.markerLabels != layout_.markerLabels) full = true;
        layout_ = std::move(layout);
        std::size_t strip = 0;
        for (const TrendLayout::Panel& panel : layout_.panels) {
            for (std::size_t s = 0; s < panel.plots.size(); ++s, ++strip) {
                strips_[strip].plot = panel.plots[s];
                strips_[strip].labelBand = panel.labelBands[s];
            }
        }
    }

    // Take in the new points, let go of the columns out of view.
    const double fromDay = static_cast<double>(leftmost - 1) * dayPerColumn_;
    {
        std::size_t index = 0;
        for (const ChartPanel& panel : chart.panels) {
            for (const ChartStrip& strip : panel.strips) {
                for (const ChartSeries& series : strip.series) {
                    SeriesState& state = series_[index++];
                    state.changed = state.points.TakeNew(series.points, fromDay);
                    state.referenceChanged = state.reference.TakeNew(series.reference, fromDay);
                    state.points.DropBefore(leftmost);
                    state.reference.DropBefore(leftmost);
                }
            }
        }
    }

    // Each strip's value axis from the columns in view.
    for (StripState& strip : strips_) {
        ValueRange range;
        for (std::size_t i = 0; i < strip.seriesCount; ++i) {
            const SeriesState& series = series_[strip.firstSeries + i];
            range.Include(series.points.Range(leftmost, rightmost));
            range.Include(series.reference.Range(leftmost, rightmost));
        }
        // Labels that fit one height may not fit another: a strip that a row of marker labels
        // more or less has made shorter keeps its axis only while the labels still fit.
        const bool fits = strip.labelBand.height() == strip.ticksHeight ||
                          LabelsFitRoom(strip.ticks,
                                        ValueAxisRoom(ValueAxisMap(strip.ticks, strip.plot),
                                                      strip.plot, strip.labelBand),
                                        labelMetrics_);
        AxisTicks ticks =
            KeptAxis(fits ? strip.ticks : AxisTicks{}, range, strip.plot, strip.labelBand, style_);
        strip.axisMoved = !SameAxis(ticks, strip.ticks) || ticks.labels != strip.ticks.labels;
        if (strip.axisMoved) strip.ticks = std::move(ticks);
        strip.ticksHeight = strip.labelBand.height();
    }

    // The time axis: the view's columns, a day placed in the column it falls in.
    const double viewStart = static_cast<double>(leftmost) * dayPerColumn_;
    timeMap_ = {viewStart, viewStart + width * dayPerColumn_, static_cast<double>(layout_.plotLeft),
                static_cast<double>(layout_.plotRight)};
    AxisTicks timeTicks = TimeTicks(chart, layout_, style_, labelMetrics_);
    const bool ticksMoved =
        timeTicks.values != timeTicks_.values || timeTicks.labels != timeTicks_.labels;
    timeTicks_ = std::move(timeTicks);

    pixels_ = reinterpret_cast<QRgb*>(image_.bits());
    stride_ = image_.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(QRgb));
    QRegion changed;
    if (full) {
        std::vector<AxisTicks> valueTicks;
        for (const StripState& strip : strips_)
            valueTicks.push_back(strip.ticks);
        {
            QPainter painter(&frame_);
            TextDrawer text(painter, &texts_);
            DrawTrendFrame(painter, text, chart, layout_, valueTicks, style_);
        }
        frameValid_ = true;
        ++frameDraws_;
        Restore(image_.rect());
        changed = image_.rect();
    }
    const std::int64_t shift = leftmost - shiftedFrom;
    for (StripState& strip : strips_) {
        const QRect& plot = strip.plot;
        const bool redrawn = !full && strip.axisMoved;
        if (redrawn) changed += FrameStrip(strip);
        if (full || redrawn) std::fill(strip.written.begin(), strip.written.end(), RowRun{});

        const AxisMap valueMap = ValueAxisMap(strip.ticks, plot);
        std::optional<std::int64_t> first;
        for (std::size_t i = 0; i < strip.seriesCount; ++i) {
            SeriesState& series = series_[strip.firstSeries + i];
            for (auto [track, from] : {std::pair{&series.points, series.changed},
                                       std::pair{&series.reference, series.referenceChanged}}) {
                if (full || redrawn) from = track->firstColumn();
                if (!from) continue;
                track->ComputeRows(*from, track->endColumn() - 1, valueMap);
                first = std::min(first.value_or(*from), *from);
            }
        }

        // The columns to paint again: all of them after a change of axes; after a move of the
        // view by a few columns, the pixels move along and only the new columns and the edge are
        // painted; otherwise from the column before the first that changed.
        int from = width;
        if (first) from = static_cast<int>(std::max<std::int64_t>(*first - 1 - leftmost, 0));
        if (markedFrom) {
            from = std::min(
                from, static_cast<int>(std::clamp<std::int64_t>(*markedFrom - leftmost, 0, width)));
        }
        if (full || redrawn || ticksMoved || shift < 0 || shift >= width) {
            from = 0;
        } else if (shift > 0) {
            ShiftPlot(strip, static_cast<int>(shift));
            from = std::min(from, width - static_cast<int>(shift) - 1);
            PaintColumns(strip, 0, 0);
        }
        if (from >= width) continue;
        PaintColumns(strip, from, width - 1);
        if (!full) changed += QRect(plot.left(), plot.top(), width, plot.height());
    }

    if (full || shifted || ticksMoved || markersChanged) {
        if (!full) {
            Restore(layout_.markerLabels);
            changed += layout_.markerLabels;
            for (const TrendLayout::Panel& panel : layout_.panels) {
                Restore(panel.timeLabels);
                changed += panel.timeLabels;
            }
        }
        QPainter painter(&image_);
        TextDrawer text(painter, &texts_);
        DrawTrendLabels(painter, text, shape_, layout_, timeTicks_, timeMap_, style_);
    }
    return changed;
}

bool TrendCanvas::ChangedMarkers(const std::vector<DayMarker>& inView,
                                 std::optional<std::int64_t>& from) const {
    // Those shown before that have left the view on the left need no painting: their columns
    // have moved out with it. From the first place where the two lists part on, every marker's
    // column is painted again.
    const std::vector<DayMarker>& shown = shape_.markers;
    std::size_t old = 0;
    while (old < shown.size() && shown[old].day < layout_.firstDay)
        ++old;
    std::size_t same = 0;
    while (same < inView.size() && old + same < shown.size() &&
           SameMarker(inView[same], shown[old + same]))
        ++same;
    if (same == inView.size() && old + same == shown.size()) return old > 0;
    const auto take = [&](const DayMarker& marker) {
        if (!(marker.day >= layout_.firstDay && marker.day <= layout_.lastDay)) return;
        const std::int64_t column = AnchoredColumn(marker.day, dayPerColumn_);
        from = std::min(from.value_or(column), column);
    };
    for (std::size_t i = same; i < inView.size(); ++i)
        take(inView[i]);
    for (std::size_t i = old + same; i < shown.size(); ++i)
        take(shown[i]);
    return true;
}

} // namespace mirl
