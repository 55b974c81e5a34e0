#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

#include "mirl/chart/series_view.hpp"
#include "mirl/chart/trend_chart.hpp"

namespace mirl {

/// Which pixels a look at a picture counts.
using PixelTest = std::function<bool(QRgb)>;

/// Pixels of exactly `colour`.
PixelTest Exactly(QColor colour);
/// Pixels of a clear hue, whatever their lightness: a coloured line, smoothed or not, and none of
/// the greys of the frame, the grid and the texts.
PixelTest Colourful();
/// Pixels darker than the light greys of the grid: text and lines.
PixelTest Dark();

/// For each pixel column of `area`, the mean row of the pixels `test` counts; nothing where the
/// column has none.
std::vector<std::optional<double>> Profile(const QImage& image, const QRect& area,
                                           const PixelTest& test);

/// Pixels in `area` that `test` counts.
int Count(const QImage& image, const QRect& area, const PixelTest& test);

/// The columns of `area`, as image x, that hold a pixel `test` counts.
std::vector<int> ColumnsWith(const QImage& image, const QRect& area, const PixelTest& test);

/// How two profiles of the same area agree: the share of the columns with pixels in either that
/// have them in both, and the share of those whose mean rows are within `rows` of each other,
/// looking as far as `columns` either way in `b` for the closest.
struct ProfileMatch {
    double shared = 0;
    double close = 0;
};
ProfileMatch CompareProfiles(const std::vector<std::optional<double>>& a,
                             const std::vector<std::optional<double>>& b, double rows,
                             int columns = 0);

/// The pixels where two pictures of the same size differ: how many, and the rectangle round them.
struct Differences {
    int count = 0;
    QRect bounds;
};
Differences Compare(const QImage& a, const QImage& b);
std::ostream& operator<<(std::ostream& out, const Differences& differences);

/// A trend chart with the series it borrows.
struct TestChart {
    std::deque<SeriesPoints> data; // a deque: the chart's views stay valid as it grows
    TrendChart chart;

    void AddPanel(const char* title);
    /// A strip of one series at the end of the last panel, with a reference when one is given.
    void AddStrip(const char* name, const char* unit, QColor colour, SeriesPoints points,
                  std::optional<SeriesPoints> reference = std::nullopt);
};

/// `value(day)` at days first, first + step, ... up to last.
template <typename Value>
SeriesPoints Sampled(double first, double last, double step, Value value) {
    SeriesPoints points;
    for (int i = 0; first + i * step <= last + step / 2; ++i)
        points.Append(first + i * step, value(first + i * step));
    return points;
}

} // namespace mirl
