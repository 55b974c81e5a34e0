#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <vector>

#include "mirl/model/market.hpp"

namespace mirl {

/// A model variable a trend chart follows: its name and unit from the variable table, its
/// colour and reference from its gauge.
struct TrendVariable {
    QString name;                        ///< "Vm"
    QString unit;                        ///< "Goods"
    QColor colour;                       ///< the gauge's bar colour
    double Market::*value = nullptr;     ///< read at every sample
    double Market::*reference = nullptr; ///< the level the gauge marks; or none
};

/// The variables of one sector's panel.
struct TrendPanel {
    QString title; ///< "Plant"
    std::vector<TrendVariable> variables;
};

/// The twelve gauged variables, a panel per sector in the dashboard's order (the plant, the
/// wage-income consumer, the capital-income consumer), each in its gauge's colour and with its
/// gauge's reference: the charts' default, made from the gauge table and the variable table.
std::vector<TrendPanel> GaugedTrendPanels();

} // namespace mirl
