/*
 * Turns pictures of a chart into numbers that can be compared. A PixelTest picks the pixels that
 * count, the scans apply it to a rectangle of an image, and CompareProfiles sets two of the
 * resulting profiles against each other, while Compare takes whole images pixel by pixel without a
 * test. TestChart builds a chart from points it stores itself; a panel has to be added before its
 * strips.
 */
#include "chart_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace mirl {

namespace {

constexpr double kClearHue = 0.1; // least saturation (channel spread over the highest) of a hue
constexpr int kDarkerThan = 200;  // every channel below this is dark

} // namespace

// QColor::rgb() is fully opaque, so a translucent pixel of the same colour does not match.
PixelTest Exactly(QColor colour) {
    return [wanted = colour.rgb()](QRgb pixel) { return pixel == wanted; };
}

PixelTest Colourful() {
    return [](QRgb pixel) {
        const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
        const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
        // A highest channel of 200 needs a spread of 20, so (200, 170, 180) counts and (200, 190,
        // 195) does not. Black has a spread of 0 that would reach its limit of 0, hence the last
        // condition.
        return high - low >= kClearHue * high && high > 0;
    };
}

PixelTest Dark() {
    return [](QRgb pixel) {
        return qRed(pixel) < kDarkerThan && qGreen(pixel) < kDarkerThan &&
               qBlue(pixel) < kDarkerThan;
    };
}

std::vector<std::optional<double>> Profile(const QImage& image, const QRect& area,
                                           const PixelTest& test) {
    std::vector<std::optional<double>> profile;
    // QRect's right() and bottom() are the last pixels inside it, so the loops include them.
    for (int x = area.left(); x <= area.right(); ++x) {
        double sum = 0;
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (test(image.pixel(x, y))) {
                sum += y;
                ++count;
            }
        }
        // Entry 0 belongs to area.left(). Hits in rows 10, 11 and 15 give 12.
        profile.push_back(count > 0 ? std::optional<double>(sum / count) : std::nullopt);
    }
    return profile;
}

int Count(const QImage& image, const QRect& area, const PixelTest& test) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

std::vector<int> ColumnsWith(const QImage& image, const QRect& area, const PixelTest& test) {
    std::vector<int> columns;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (test(image.pixel(x, y))) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

ProfileMatch CompareProfiles(const std::vector<std::optional<double>>& a,
                             const std::vector<std::optional<double>>& b, double rows,
                             int columns) {
    int either = 0;
    int both = 0;
    int close = 0;
    // Signed, so that x - columns can fall below zero before it is clamped.
    const auto size = static_cast<std::ptrdiff_t>(std::min(a.size(), b.size()));
    for (std::ptrdiff_t x = 0; x < size; ++x) {
        const auto& mine = a[static_cast<std::size_t>(x)];
        const auto& theirs = b[static_cast<std::size_t>(x)];
        if (!mine && !theirs) continue;
        ++either;
        if (!mine || !theirs) continue;
        ++both;
        double nearest = std::abs(*mine - *theirs);
        // Only `b` is searched sideways, so swapping the profiles can change the result.
        for (std::ptrdiff_t other = std::max<std::ptrdiff_t>(x - columns, 0);
             other <= std::min(x + columns, size - 1); ++other) {
            if (const auto& candidate = b[static_cast<std::size_t>(other)])
                nearest = std::min(nearest, std::abs(*mine - *candidate));
        }
        close += nearest <= rows ? 1 : 0;
    }
    // With pixels in 10 columns of either, 8 of both and 6 close, this gives 0.8 and 0.75. Two
    // blank profiles score 0, not full agreement.
    return {either > 0 ? double(both) / either : 0, both > 0 ? double(close) / both : 0};
}

Differences Compare(const QImage& a, const QImage& b) {
    Differences differences;
    // A count of -1 tells pictures of unequal size from equal ones, which give 0.
    if (a.size() != b.size()) return {-1, {}};
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            ++differences.count;
            // Uniting with the initial null rectangle yields the pixel's own; (3, 4) and (6, 5)
            // then span 4x2.
            differences.bounds |= QRect(x, y, 1, 1);
        }
    }
    return differences;
}

std::ostream& operator<<(std::ostream& out, const Differences& differences) {
    const QRect& r = differences.bounds;
    return out << differences.count << " pixels differ in " << r.width() << "x" << r.height()
               << " at (" << r.left() << ", " << r.top() << ")";
}

void TestChart::AddPanel(const char* title) {
    chart.panels.push_back({QString::fromUtf8(title), {}});
}

void TestChart::AddStrip(const char* name, const char* unit, QColor colour, SeriesPoints points,
                         std::optional<SeriesPoints> reference) {
    ChartSeries series;
    series.name = QString::fromUtf8(name);
    series.unit = QString::fromUtf8(unit);
    series.colour = colour;
    data.push_back(std::move(points));
    // The view is taken from the stored points, not from the parameter, which ends with this call.
    series.points = data.back().View();
    if (reference) {
        data.push_back(std::move(*reference));
        series.reference = data.back().View();
    }
    // Calling back() without a panel is undefined.
    chart.panels.back().strips.push_back({{series}});
}

} // namespace mirl
