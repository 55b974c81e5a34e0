#pragma once

#include "mirl/base/error.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"

namespace mirl {

/// A model variable set to a number after InitModel, before the first tick.
struct VariableSetting {
    double Market::*member = nullptr;
    double value = 0;

    friend bool operator==(const VariableSetting&, const VariableSetting&) = default;
};

/// Checks a number to set a model variable to before the first tick. The model divides by the
/// price P and the tick length dt, so those must be above 0. The error names the variable and
/// the number.
Status CheckStartValue(const MarketVariable& variable, double value);

} // namespace mirl
