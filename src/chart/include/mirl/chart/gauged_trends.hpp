#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <span>
#include <vector>

#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"

namespace mirl {

/// A model variable a trend chart follows: its name and unit from the variable table, its
/// colour, reference and plain name from its gauge.
struct TrendVariable {
    QString name;                        ///< "Vm"
    QString unit;                        ///< "Goods"
    QColor colour;                       ///< the gauge's bar colour
    double Market::*value = nullptr;     ///< read at every sample
    double Market::*reference = nullptr; ///< the level the gauge marks; or none
    QString caption;                     ///< the plain name, "Inventory"; empty: none
};

/// The plain name the charts give a variable: its gauge's caption ("Inventory", "Price"), or
/// nothing for a variable no gauge shows. The gauge "hours/day" shows Hw in hours of the day,
/// while the charts draw Hw itself, the fraction of the day worked: they call it "Time worked".
QString PlainNameOf(double Market::*member);

/// The variables of one sector's panel.
struct TrendPanel {
    QString title; ///< "Plant"
    std::vector<TrendVariable> variables;
};

/// A chart of `variables`: each in the panel of its sector (the plant, the wage-income
/// consumer, the capital-income consumer, as the dashboard orders them, then the clock for dt and
/// days), in the order given within it; panels left empty are left out. A gauged variable takes
/// its gauge's colour and reference, any other a colour of the palette by its place in the list.
std::vector<TrendPanel> TrendPanelsOf(std::span<const MarketVariable> variables);

/// The twelve gauged variables, a panel per sector in the dashboard's order (the plant, the
/// wage-income consumer, the capital-income consumer), each in its gauge's colour and with its
/// gauge's reference: the charts' default, made from the gauge table and the variable table.
std::vector<TrendPanel> GaugedTrendPanels();

} // namespace mirl
