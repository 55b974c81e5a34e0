#include "scenario/variable_setting.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace mirl {

namespace {

/// The variables some equation of Tick divides by.
constexpr std::array<double Market::*, 2> kDivisors{&Market::P, &Market::dt};

} // namespace

std::optional<std::string> CheckStartValue(const MarketVariable& variable, double value) {
    const bool divisor =
        std::find(kDivisors.begin(), kDivisors.end(), variable.member) != kDivisors.end();
    if (!divisor || value > 0) return std::nullopt;
    char digits[32];
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    return std::string(variable.name) + " must be positive (the model divides by it), not " +
           std::string(digits, static_cast<std::size_t>(end - digits));
}

} // namespace mirl
