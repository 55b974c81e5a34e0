/*
 * Accepts a start value if IsAllowedStartValue does, and otherwise returns an error giving the
 * variable's name and the value.
 */
#include "mirl/scenario/variable_setting.hpp"

#include "mirl/base/text.hpp"

namespace mirl {

Status CheckStartValue(const MarketVariable& variable, double value) {
    if (IsAllowedStartValue(variable, value)) return {};
    return Error(std::string(variable.name) + " must be positive (the model divides by it), not " +
                 ShortestText(value));
}

} // namespace mirl
