#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/model/parameter_table.hpp"

namespace mirl::test {

/// A market right after InitModel with every control at its default.
inline Market StartMarket() {
    Market market;
    market.InitModel(DefaultControlValue);
    return market;
}

/// The member of the model variable called `name`; throws (failing the test) for a name that is no
/// variable.
inline double Market::*Member(std::string_view name) {
    const auto variable = FindVariable(name);
    if (!variable) throw std::invalid_argument("no model variable named " + std::string(name));
    return variable->member;
}

inline double& Variable(Market& market, std::string_view name) {
    return market.*Member(name);
}

inline double Variable(const Market& market, std::string_view name) {
    return market.*Member(name);
}

/// One expected value of a model variable in a table of cases.
struct Expected {
    std::string_view variable;
    double value;
};

} // namespace mirl::test
