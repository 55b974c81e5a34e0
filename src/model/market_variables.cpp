#include "market_variables.hpp"

namespace mirl {

static_assert(sizeof(Market) == kMarketVariables.size() * sizeof(double) + 2 * sizeof(std::int32_t),
              "every double of Market must be listed in kMarketVariables");

std::optional<MarketVariable> FindVariable(std::string_view name) {
    for (const MarketVariable& variable : kMarketVariables) {
        if (variable.name == name) return variable;
    }
    return std::nullopt;
}

} // namespace mirl
