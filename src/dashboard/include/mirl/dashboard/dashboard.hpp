#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/model/control_id.hpp"
#include "mirl/model/market.hpp"
#include "mirl/shell/gauge_table.hpp"
#include "mirl/shell/surface.hpp"
#include "mirl/shell/window_layout.hpp"

namespace mirl {

/// Current client geometry of a spin edit; the panels anchor to SrefVm, Sw, SUw and SUk. Where
/// nothing scrolls, that is EditRect, the place the layout gives each edit.
using ControlGeometry = std::function<PixelRect(ControlId)>;

/// One gauge as the dashboard draws it, worked out from the market's state by the drawing's own
/// rules.
struct GaugeReading {
    std::string_view caption;
    Rgb colour;
    double value = 0;    ///< the variable shown
    std::string number;  ///< the number's text as drawn: padded to five characters, one decimal
    std::int32_t length; ///< the bar's length, pixels: at most 150, and below 0 for a value below 0
    std::optional<std::int32_t> marker; ///< the reference tick's offset from the bar's start
};

/// The gauges of one panel, top to bottom.
using PanelReading = std::vector<GaugeReading>;

/// The whole dashboard as drawn: the plant's, the wage-income consumer's and the capital-income
/// consumer's panels, and the status text.
struct DashboardReading {
    std::array<PanelReading, 3> panels;
    std::string status;
};

/// A gauge row read from the market as the dashboard draws it.
GaugeReading ReadGauge(const GaugeRow& gauge, const Market& market);

/// The three gauge panels and the status line, drawn from the market's current state every 50
/// ticks. Reads the market and the anchor controls' geometry at every redraw; changes nothing but
/// the surface's pixels and drawing state. The Hook refers to this object, so it neither copies
/// nor moves.
class Dashboard {
public:
    /// `decimalSeparator` is the user's regional decimal separator (UTF-8), used in the ratio text;
    /// `startClientHeight` the window's client height at start, pixels, which places the status
    /// line.
    Dashboard(const Market& market, Surface& surface, ControlGeometry geometry,
              std::string decimalSeparator, std::int32_t startClientHeight);
    Dashboard(const Dashboard&) = delete;
    Dashboard& operator=(const Dashboard&) = delete;

    /// The three panels, then the status line. Leaves the brush at the backdrop colour.
    void RedrawDashboard();

    /// For Market::Tick: a function that calls RedrawDashboard on this object.
    RedrawHook Hook();

    void DrawPlantPanel();
    void DrawWagePanel();
    void DrawCapitalPanel();
    /// "  Days: ...Yk = Yw x ..." on a white box 20 pixels above the start client height's bottom.
    void DrawStatusLine();

    /// The status text for the market's current state.
    std::string StatusText() const;

    /// Every gauge and the status text as the next redraw draws them.
    DashboardReading Read() const;

    const GaugeTable& gaugeTable() const { return gaugeTable_; }

    std::int32_t startClientHeight() const { return startClientHeight_; }
    /// Records the start client height again, once the window knows its real one.
    void SetStartClientHeight(std::int32_t height) { startClientHeight_ = height; }

private:
    enum class Panel : unsigned char { Plant, Wage, Capital };

    void DrawPanel(Panel panel);

    const Market& market_;
    Surface& surface_;
    ControlGeometry geometry_;
    std::string decimalSeparator_;
    std::int32_t startClientHeight_;
    GaugeTable gaugeTable_;
};

} // namespace mirl
