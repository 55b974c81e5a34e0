#include "mirl/scenario/variable_setting.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace mirl {

Status CheckStartValue(const MarketVariable& variable, double value) {
    if (IsAllowedStartValue(variable, value)) return {};
    char digits[32];
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    return Error(std::string(variable.name) + " must be positive (the model divides by it), not " +
                 std::string(digits, static_cast<std::size_t>(end - digits)));
}

} // namespace mirl
