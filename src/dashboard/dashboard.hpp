#pragma once

#include <functional>
#include <string>

#include "dashboard/gauge_table.hpp"
#include "model/control_id.hpp"
#include "model/market.hpp"
#include "platform/surface.hpp"

namespace mirl {

/// A control's place in client pixels.
struct ControlRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

/// Current client geometry of a spin edit; the panels anchor to SrefVm, Sw, SUw and SUk.
using ControlGeometry = std::function<ControlRect(ControlId)>;

/// The three gauge panels and the status line, drawn from the market's current state every 50
/// ticks. Reads the market and the anchor controls' geometry at every redraw; changes nothing but
/// the surface's pixels and drawing state. The Hook refers to this object, so it neither copies
/// nor moves.
class Dashboard {
public:
    /// `decimalSeparator` is the user's regional decimal separator (UTF-8), used in the ratio text.
    Dashboard(const Market& market, Surface& surface, ControlGeometry geometry,
              std::string decimalSeparator);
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

    const GaugeTable& gaugeTable() const { return gaugeTable_; }

private:
    enum class Panel : unsigned char { Plant, Wage, Capital };

    void DrawPanel(Panel panel);

    const Market& market_;
    Surface& surface_;
    ControlGeometry geometry_;
    std::string decimalSeparator_;
    GaugeTable gaugeTable_;
};

} // namespace mirl
