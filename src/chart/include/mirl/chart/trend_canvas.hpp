#pragma once

#include <QFontMetricsF>
#include <QImage>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/chart_style.hpp"
#include "mirl/chart/column_track.hpp"
#include "mirl/chart/nice_ticks.hpp"
#include "mirl/chart/text_drawer.hpp"
#include "mirl/chart/trend_chart.hpp"

namespace mirl {

/// A trend chart drawn again and again as its series grow, as in a live window, at a small cost
/// per update.
///
/// The frame (backgrounds, titles, legends, value axes) is drawn into an image of its own, only
/// when it changes: a new size, other panels, legends or runs, or a row of marker labels more or
/// less; a value axis that had to move is drawn again on its own. A marker that comes into view
/// has its columns painted again, one that leaves on the left costs nothing. A value axis reaches
/// out to round ticks with some room to spare, and keeps them while the data stays inside and uses
/// a fair share of them, so it rarely moves.
///
/// Each series is held as pixel columns anchored to the days (ColumnTrack), so an update takes
/// in only the new points and works out the rows of only the columns they touch. The lines are
/// written straight into the picture's pixels, one pixel wide and never smoothed, whatever the
/// style says, and the rows written are remembered, so that putting the frame back under a
/// column costs only those rows. When the view has not moved by a whole column, an update paints
/// only the newest columns again; when it has, the plots' pixels move left with it (nothing in a
/// plot's frame varies along the time axis), the new columns are painted, and the time labels
/// are written again, their texts laid out once and kept.
///
/// Between two updates a series may only gain points at its end and lose points at its start;
/// after anything else, call Reset.
class TrendCanvas {
public:
    explicit TrendCanvas(QSize size, const ChartStyle& style = {});

    /// A new size; the next Draw draws everything.
    void Resize(QSize size);

    /// Takes the series in afresh at the next Draw.
    void Reset() { layoutValid_ = false; }

    /// Draws in `style` from the next Draw on, everything afresh.
    void SetStyle(const ChartStyle& style);
    const ChartStyle& style() const { return style_; }

    /// Brings the picture up to date with `chart` and returns the area that changed.
    QRegion Draw(const TrendChart& chart);

    /// The picture. Draw it with QPainter::drawImage rather than keeping a copy: a copy still
    /// held at the next Draw makes that Draw copy the whole image first.
    const QImage& image() const { return image_; }
    const TrendLayout& layout() const { return layout_; }
    /// Where the last Draw put the days: a day is drawn in the whole pixel column it falls in.
    const AxisMap& timeMap() const { return timeMap_; }
    /// Each strip's value axis as last drawn, panel after panel.
    std::vector<AxisTicks> valueTicks() const;
    /// How many times the whole frame has been drawn.
    int frameDraws() const { return frameDraws_; }
    /// How many times one strip's value axis has been drawn again on its own.
    int axisDraws() const { return axisDraws_; }

private:
    struct SeriesState {
        ColumnTrack points;
        ColumnTrack reference;
        std::optional<std::int64_t> changed; // the first column whose rows changed this update
        std::optional<std::int64_t> referenceChanged;
        QRgb colour = 0;
        QRgb outline = 0; ///< the outline of a light colour
        QRgb referenceColour = 0;
        bool outlined = false;
        bool hasReference = true; ///< false for a reference of a run compared with the first
        bool dashed = false;      ///< a run drawn dashed, dotted or dash-dotted: in dashes here
        std::size_t run = 0;
    };
    struct StripState {
        QRect plot;
        QRect labelBand; // the rows its value labels may take
        std::size_t firstSeries = 0;
        std::size_t seriesCount = 0;
        AxisTicks ticks;                     // empty: not drawn yet
        int ticksHeight = -1;                // the label band's height its ticks were fitted for
        bool axisMoved = false;              // its axis changed at this update
        std::vector<RowRun> written;         // per plot column: the rows written since the frame
        std::vector<std::size_t> paintOrder; // its series in the order they are painted
    };

    /// True when `chart` has the panels, strips, legends and runs the layout was made for.
    bool SameShape(const TrendChart& chart) const;
    /// True when the markers in view, `inView`, are not those shown; `from` is then set to the
    /// first anchored column whose marker came or went while in view, if any did.
    bool ChangedMarkers(const std::vector<DayMarker>& inView,
                        std::optional<std::int64_t>& from) const;
    /// Takes the shape of `chart`: its strips and series, with empty tracks.
    void TakeShape(const TrendChart& chart);
    /// Copies `rect` of the frame into the picture.
    void Restore(const QRect& rect);
    /// Draws a strip's plot box and value axis into the frame again, after its axis moved, and
    /// copies them into the picture; returns the area.
    QRect FrameStrip(StripState& strip);
    /// Moves a strip's pixels `shift` columns to the left, with the record of what is where.
    void ShiftPlot(StripState& strip, int shift);
    /// Redraws plot columns from..to of a strip: puts the frame back under what was written
    /// there, then writes gridlines, markers, references and series from their held rows.
    void PaintColumns(StripState& strip, int from, int to);
    /// Writes rows top..bottom of plot column `column` (clipped to the plot) in `colour`, every
    /// other `dash` rows only when dash > 0.
    void Run(StripState& strip, int column, RowRun rows, QRgb colour, int dash = 0);

    ChartStyle style_;
    QFontMetricsF labelMetrics_; // of the style's label font, for fitting the axes' labels
    QImage image_;
    QImage frame_;
    bool frameValid_ = false;
    bool layoutValid_ = false;
    TrendChart shape_; // the chart the layout was made for, with the markers in view; its series'
                       // data is not used
    TrendLayout layout_;
    std::vector<SeriesState> series_; // strip after strip
    std::vector<StripState> strips_;  // panel after panel
    double dayPerColumn_ = 0;
    std::int64_t leftmost_ = 0; // the anchored column at the plots' left edge
    AxisTicks timeTicks_;
    AxisMap timeMap_;
    TextCache texts_;
    QRgb* pixels_ = nullptr;
    std::ptrdiff_t stride_ = 0; // pixels per image row
    int frameDraws_ = 0;
    int axisDraws_ = 0;
};

} // namespace mirl
