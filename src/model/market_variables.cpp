/*
 * Searches kMarketVariables from the front, by name or by member pointer, and gives nullopt when
 * no entry matches.
 */
#include "mirl/model/market_variables.hpp"

#include <cmath>

namespace mirl {

// The doubles, then the countdown padded to the alignment of a double.
static_assert(sizeof(Market) == (kMarketVariables.size() + 1) * sizeof(double),
              "every double of Market must be listed in kMarketVariables");

std::optional<MarketVariable> FindVariable(std::string_view name) {
    for (const MarketVariable& variable : kMarketVariables) {
        if (variable.name == name) return variable;
    }
    return std::nullopt;
}

std::optional<MarketVariable> VariableOf(double Market::*member) {
    // Shares the search of VariableIndexOf, so an entry and its column cannot disagree.
    if (const std::optional<std::size_t> index = VariableIndexOf(member)) {
        return kMarketVariables[*index];
    }
    return std::nullopt;
}

std::optional<std::size_t> VariableIndexOf(double Market::*member) {
    for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
        if (kMarketVariables[i].member == member) return i;
    }
    return std::nullopt;
}

bool IsAllowedStartValue(const MarketVariable& variable, double value) {
    // NaN and the infinities go first, for every variable; the sign then matters only for the
    // divisors: P = 0 or -1 is refused, P = 0.5 passes, and Vm = -1 passes.
    if (!std::isfinite(value)) return false;
    const bool divisor = variable.member == &Market::P || variable.member == &Market::dt;
    return !divisor || value > 0;
}

} // namespace mirl
