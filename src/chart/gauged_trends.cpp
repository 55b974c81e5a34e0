#include "mirl/chart/gauged_trends.hpp"

#include <cstddef>
#include <string_view>

#include "mirl/dashboard/gauge_table.hpp"
#include "mirl/model/market_variables.hpp"

namespace mirl {

namespace {

/// A panel's title and its rows in the gauge table.
struct SectorRows {
    const char* title;
    std::size_t first;
    std::size_t last;
};

// The gauge table's panels: rows 0-4, 7-10 and 11-13.
constexpr std::array<SectorRows, 3> kSectors{{
    {"Plant", 0, 4},
    {"Wage-income consumer", 7, 10},
    {"Capital-income consumer", 11, 13},
}};

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::vector<TrendPanel> GaugedTrendPanels() {
    const GaugeTable gauges = MakeGaugeTable();
    std::vector<TrendPanel> panels;
    for (const SectorRows& sector : kSectors) {
        TrendPanel panel{QString::fromUtf8(sector.title), {}};
        for (std::size_t row = sector.first; row <= sector.last; ++row) {
            const GaugeRow& gauge = gauges[row];
            if (gauge.value == nullptr) continue;
            for (const MarketVariable& variable : kMarketVariables) {
                if (variable.member != gauge.value) continue;
                panel.variables.push_back({FromView(variable.name), FromView(variable.unit),
                                           QColor(gauge.colour.r, gauge.colour.g, gauge.colour.b),
                                           gauge.value, gauge.marker});
            }
        }
        panels.push_back(std::move(panel));
    }
    return panels;
}

} // namespace mirl
