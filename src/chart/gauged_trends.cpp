#include "mirl/chart/gauged_trends.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "mirl/chart/chart_style.hpp"
#include "mirl/qtext/qt_string.hpp"
#include "mirl/shell/gauge_table.hpp"

namespace mirl {

namespace {

/// A block of the variable table, which lists the plant's variables, then the wage-income
/// consumer's, the capital-income consumer's and the clock's: the panel's title and the block's
/// first variable.
struct Sector {
    const char* title;
    double Market::*first;
};

// The dashboard's three panels, in its order, then the clock.
constexpr std::array<Sector, 4> kSectors{{
    {"Plant", &Market::Vm},
    {"Wage-income consumer", &Market::Vw},
    {"Capital-income consumer", &Market::Vk},
    {"Clock", &Market::dt},
}};

/// The place of `member` in the variable table.
std::size_t TableIndex(double Market::*member) {
    return VariableIndexOf(member).value_or(kMarketVariables.size());
}

/// The sector whose block of the variable table holds `member`.
std::size_t SectorOf(double Market::*member) {
    const std::size_t index = TableIndex(member);
    std::size_t sector = 0;
    while (sector + 1 < kSectors.size() && TableIndex(kSectors[sector + 1].first) <= index)
        ++sector;
    return sector;
}

/// A gauged variable whose gauge shows it in another unit than the variable's own, so that its
/// caption names that unit rather than the variable.
struct Renamed {
    double Market::*member;
    const char* name;
};
constexpr std::array<Renamed, 1> kRenamed{{{&Market::Hw, "Time worked"}}};

} // namespace

QString PlainNameOf(double Market::*member) {
    for (const Renamed& renamed : kRenamed) {
        if (renamed.member == member) return QString::fromUtf8(renamed.name);
    }
    for (const GaugeRow& gauge : MakeGaugeTable()) {
        if (gauge.value == member && gauge.value != nullptr) return ToQString(gauge.label);
    }
    return {};
}

std::vector<TrendPanel> TrendPanelsOf(std::span<const MarketVariable> variables) {
    const GaugeTable gauges = MakeGaugeTable();
    std::vector<TrendPanel> panels;
    for (const Sector& sector : kSectors)
        panels.push_back({ToQString(sector.title), {}});
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const MarketVariable& variable = variables[i];
        TrendVariable trend{ToQString(variable.name),
                            ToQString(variable.unit),
                            PaletteColour(i),
                            variable.member,
                            nullptr,
                            PlainNameOf(variable.member)};
        const auto gauge = std::find_if(gauges.begin(), gauges.end(), [&](const GaugeRow& row) {
            return row.value == variable.member;
        });
        if (gauge != gauges.end()) {
            trend.colour = QColor(gauge->colour.r, gauge->colour.g, gauge->colour.b);
            trend.reference = gauge->marker;
        }
        panels[SectorOf(variable.member)].variables.push_back(std::move(trend));
    }
    std::erase_if(panels, [](const TrendPanel& panel) { return panel.variables.empty(); });
    return panels;
}

std::vector<TrendPanel> GaugedTrendPanels() {
    // The gauge table holds the panels' rows in the dashboard's order.
    std::vector<MarketVariable> gauged;
    for (const GaugeRow& gauge : MakeGaugeTable()) {
        if (gauge.value == nullptr) continue;
        gauged.push_back(kMarketVariables[TableIndex(gauge.value)]);
    }
    return TrendPanelsOf(gauged);
}

} // namespace mirl
