/*
 * Colours and pixel sizes for charts. A colour's brightness decides how it is paled: `PaleColour`
 * goes through `LighterColour`, which asks `IsLightColour` and darkens a light colour first. The
 * functions keep no state and return new values.
 */
#include "mirl/chart/chart_style.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace mirl {

namespace {

constexpr std::array<QRgb, 10> kPalette{
    qRgb(31, 119, 180),  qRgb(255, 127, 14), qRgb(44, 160, 44),   qRgb(214, 39, 40),
    qRgb(148, 103, 189), qRgb(140, 86, 75),  qRgb(227, 119, 194), qRgb(127, 127, 127),
    qRgb(188, 189, 34),  qRgb(23, 190, 207),
};

// Relative luminance above which a line on white is hard to see; pure yellow is 0.93, the
// income pinks about 0.6, the palette's cyan 0.41.
constexpr double kLightLuminance = 0.55;

// How far towards white a comparison's pale line goes.
constexpr double kPaleShare = 0.6;

// Undoes the sRGB transfer curve for a channel in 0 to 1, as luminance weights apply to linear
// light.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

ChartStyle ZoomedChartStyle(const ChartStyle& style, double zoom) {
    const auto zoomed = [zoom](int pixels) {
        return static_cast<int>(std::lround(static_cast<double>(pixels) * zoom));
    };
    ChartStyle result = style;
    // Only the lengths listed here scale; other members are copied as they are, so a new pixel
    // length must be added to the list.
    for (int ChartStyle::*length :
         {&ChartStyle::fontPixelSize, &ChartStyle::titlePixelSize, &ChartStyle::margin,
          &ChartStyle::panelGap, &ChartStyle::stripGap, &ChartStyle::minTimeTickGap,
          &ChartStyle::minValueTickGap}) {
        result.*length = zoomed(style.*length);
    }
    return result;
}

QColor PaletteColour(std::size_t index) {
    return QColor::fromRgb(kPalette[index % kPalette.size()]);
}

bool IsLightColour(const QColor& colour) {
    const double luminance = 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
                             0.0722 * Linear(colour.blueF());
    return luminance > kLightLuminance;
}

QColor OutlineColour(const QColor& colour) {
    return colour.darker(160);
}

QColor LighterColour(const QColor& colour, double share) {
    // A light colour mixed further with white would all but vanish on a white plot.
    const QColor base = IsLightColour(colour) ? OutlineColour(colour) : colour;
    const double keep = 1 - std::clamp(share, 0.0, 1.0);
    // Shrinks the channel's distance from 255: at share 0.6, `keep` is 0.4 and 31 becomes 255 -
    // 224 * 0.4, rounded to 165.
    const auto mix = [keep](int channel) {
        return static_cast<int>(std::lround(255 - (255 - channel) * keep));
    };
    return QColor(mix(base.red()), mix(base.green()), mix(base.blue()));
}

QColor PaleColour(const QColor& colour) {
    return LighterColour(colour, kPaleShare);
}

} // namespace mirl
