#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "model/market.hpp"
#include "model/market_variables.hpp"
#include "model/parameter_table.hpp"

namespace mirl::test {

/// Client height handed to InitModel by the helpers, pixels.
inline constexpr std::int32_t kClientHeight = 600;

/// A market right after InitModel with every control at its default.
inline Market StartMarket() {
    Market market;
    market.InitModel(DefaultControlValue, kClientHeight);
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
