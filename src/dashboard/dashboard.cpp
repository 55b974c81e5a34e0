#include "mirl/dashboard/dashboard.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "mirl/dashboard/gauge_length.hpp"
#include "mirl/dashboard/number_text.hpp"
#include "mirl/model/extended.hpp"

namespace mirl {

namespace {

// Every distance here is a fixed number of pixels; only the anchor controls move the panels.
constexpr std::string_view kFontName = "Arial";
constexpr int kCaptionFontHeight = -12;
constexpr int kNumberFontHeight = -7;
constexpr int kAnchorGap = 70;     // from the anchor's right edge to the gauges' left edge x0
constexpr int kCaptionIndent = 62; // the caption starts this far left of x0
constexpr int kSlotPitch = 14;     // from one slot to the next
constexpr int kCaptionDrop = 3;    // the caption's top below the slot's top
constexpr int kBarDrop = 6;        // the bar's top y below the slot's top
constexpr int kBarHeight = 9;
constexpr int kMaxBarLength = 150;
constexpr int kGaugeWidth = 200; // the erased part of a gauge ends at x0 + 199
constexpr int kStripAbove = 5;   // the strip above the bar: rows y - 5 to y - 2
constexpr int kStripGap = 1;
constexpr int kNumberIndent = 1;    // a number that fits its bar starts this far into it
constexpr int kNumberDrop = 1;      // the number's top below y
constexpr int kNumberFitMargin = 3; // a bar shorter than the number's width minus this is short
constexpr int kNumberWidth = 5;
constexpr int kNumberDecimals = 1;

constexpr int kStatusRise = 25;  // the status line's top above the start client height
constexpr int kStatusBoxGap = 5; // the white box ends this far above it
constexpr int kStatusBoxPadding = 20;
constexpr int kDaysWidth = 5;
constexpr int kDaysDecimals = 3;

/// Where a panel stands and which rows it draws.
struct PanelLayout {
    ControlId leftAnchor; ///< x0 = its left + width + 70
    ControlId topAnchor;  ///< slot 0 starts at its top
    std::size_t firstRow;
    std::size_t lastRow;
    int eraseOffset; ///< the erase after the bar starts at x0 + L + this
    int textOffset;  ///< a number after a short bar starts at x0 + L + this
};

constexpr std::array<PanelLayout, 3> kPanelLayouts{{
    {ControlId::SrefVm, ControlId::Sw, 0, 4, 1, 1},
    {ControlId::SUw, ControlId::SUw, 7, 10, 0, 2},
    {ControlId::SUk, ControlId::SUk, 11, 13, 0, 1},
}};

// Positions are worked out in 64 bits and handed to the surface within +-2^24 pixels: far beyond
// any screen, so the pixels are those of the exact position, and no surface ever sees a
// coordinate near the end of the int range (a marker may lie anywhere, a bar may be very negative).
constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 24;

int Px(std::int64_t position) {
    return static_cast<int>(std::clamp(position, -kCoordinateLimit, kCoordinateLimit));
}

} // namespace

Dashboard::Dashboard(const Market& market, Surface& surface, ControlGeometry geometry,
                     std::string decimalSeparator, std::int32_t startClientHeight)
    : market_(market), surface_(surface), geometry_(std::move(geometry)),
      decimalSeparator_(std::move(decimalSeparator)), startClientHeight_(startClientHeight),
      gaugeTable_(MakeGaugeTable()) {}

RedrawHook Dashboard::Hook() {
    return {[](void* context) { static_cast<Dashboard*>(context)->RedrawDashboard(); }, this};
}

void Dashboard::RedrawDashboard() {
    DrawPlantPanel();
    DrawWagePanel();
    DrawCapitalPanel();
    DrawStatusLine();
}

void Dashboard::DrawPlantPanel() {
    DrawPanel(Panel::Plant);
}
void Dashboard::DrawWagePanel() {
    DrawPanel(Panel::Wage);
}
void Dashboard::DrawCapitalPanel() {
    DrawPanel(Panel::Capital);
}

// Each row is painted side by side (bar, then the rest of the gauge in the backdrop colour),
// never cleared first, so a gauge never shows blank. In the plant panel the erase starts one
// pixel after the bar, so the column x0 + L keeps what the previous redraw left there.
void Dashboard::DrawPanel(Panel panel) {
    const PanelLayout& layout = kPanelLayouts[static_cast<std::size_t>(panel)];
    const PixelRect leftAnchor = geometry_(layout.leftAnchor);
    const PixelRect topAnchor = geometry_(layout.topAnchor);
    const std::int64_t x0 = std::int64_t{leftAnchor.left} + leftAnchor.width + kAnchorGap;
    const std::int64_t top = topAnchor.top;

    for (std::size_t row = layout.firstRow; row <= layout.lastRow; ++row) {
        const GaugeRow& gauge = gaugeTable_[row];
        const auto slotTop = top + kSlotPitch * static_cast<std::int64_t>(row - layout.firstRow);
        GaugeReading reading = ReadGauge(gauge, market_);
        const std::int64_t length = reading.length;

        surface_.SetFontName(kFontName);
        surface_.SetFontHeight(kCaptionFontHeight);
        surface_.TextOut(Px(x0 - kCaptionIndent), Px(slotTop + kCaptionDrop), gauge.label);

        const std::int64_t y = slotTop + kBarDrop;
        surface_.SetBrushColour(gauge.colour);
        surface_.FillRect(Px(x0), Px(y), Px(x0 + length), Px(y + kBarHeight));
        surface_.SetBrushColour(kBackdropColour);
        surface_.FillRect(Px(x0 + length + layout.eraseOffset), Px(y), Px(x0 + kGaugeWidth),
                          Px(y + kBarHeight));

        std::string& number = reading.number;
        surface_.SetFontHeight(kNumberFontHeight);
        const int numberWidth = surface_.TextWidth(number);
        const bool fitsBar = length >= std::int64_t{numberWidth} - kNumberFitMargin;
        const std::int64_t numberX = fitsBar ? x0 + kNumberIndent : x0 + length + layout.textOffset;
        number.push_back(' ');
        surface_.TextOut(Px(numberX), Px(y + kNumberDrop), number);

        surface_.FillRect(Px(x0), Px(y - kStripAbove), Px(x0 + kGaugeWidth), Px(y - kStripGap));
        if (reading.marker) {
            const std::int64_t marker = x0 + *reading.marker;
            surface_.MoveTo(Px(marker), Px(y - kStripAbove));
            surface_.LineTo(Px(marker), Px(y - kStripGap));
        }
    }
}

GaugeReading ReadGauge(const GaugeRow& gauge, const Market& market) {
    const double value = market.*gauge.value;
    GaugeReading reading{
        gauge.label,
        gauge.colour,
        value,
        FormatFixed(static_cast<Ext>(value) * static_cast<Ext>(gauge.numberFactor), kNumberWidth,
                    kNumberDecimals),
        std::min(GaugeLength(value, gauge.scale), kMaxBarLength),
        std::nullopt,
    };
    if (gauge.marker != nullptr) reading.marker = GaugeLength(market.*gauge.marker, gauge.scale);
    return reading;
}

DashboardReading Dashboard::Read() const {
    DashboardReading reading;
    for (std::size_t panel = 0; panel < kPanelLayouts.size(); ++panel) {
        const PanelLayout& layout = kPanelLayouts[panel];
        for (std::size_t row = layout.firstRow; row <= layout.lastRow; ++row) {
            reading.panels[panel].push_back(ReadGauge(gaugeTable_[row], market_));
        }
    }
    reading.status = StatusText();
    return reading;
}

std::string Dashboard::StatusText() const {
    std::string text = "  Days: ";
    text += FormatFixed(market_.days, kDaysWidth, kDaysDecimals);
    text += "Yk = Yw x ";
    text += FormatRatio(market_.YkRatio, decimalSeparator_);
    return text;
}

void Dashboard::DrawStatusLine() {
    surface_.SetFontName(kFontName);
    surface_.SetFontHeight(kCaptionFontHeight);
    const std::string text = StatusText();
    const int width = surface_.TextWidth(text);
    const std::int64_t top = std::int64_t{startClientHeight_} - kStatusRise;
    surface_.SetBrushColour(kWhite);
    surface_.FillRect(0, Px(top), Px(std::int64_t{width} + kStatusBoxPadding),
                      Px(std::int64_t{startClientHeight_} - kStatusBoxGap));
    surface_.TextOut(0, Px(top), text);
    surface_.SetBrushColour(kBackdropColour);
}

} // namespace mirl
