#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "market.hpp"

namespace mirl {

/// A model variable that can be read or set by its name.
struct MarketVariable {
    std::string_view name;
    double Market::*member;
};

/// Every double of the market, in a fixed order: the plant, the wage-income consumer, the
/// capital-income consumer, then the clock. This is the column order of the runner's output.
inline constexpr std::array<MarketVariable, 55> kMarketVariables{{
    {"Vm", &Market::Vm},           {"Rm", &Market::Rm},         {"Fm", &Market::Fm},
    {"Qm", &Market::Qm},           {"Cm", &Market::Cm},         {"Ym", &Market::Ym},
    {"Ep", &Market::Ep},           {"lossVm", &Market::lossVm}, {"refFm", &Market::refFm},
    {"errFm", &Market::errFm},     {"gainFm", &Market::gainFm}, {"invFm", &Market::invFm},
    {"refVm", &Market::refVm},     {"errVm", &Market::errVm},   {"gainVm", &Market::gainVm},
    {"ctrlVm", &Market::ctrlVm},   {"refRm", &Market::refRm},   {"errRm", &Market::errRm},
    {"gainRm", &Market::gainRm},   {"ctrlRm", &Market::ctrlRm}, {"P", &Market::P},
    {"YkRatio", &Market::YkRatio}, {"YkSet", &Market::YkSet},   {"w", &Market::w},

    {"Vw", &Market::Vw},           {"Rw", &Market::Rw},         {"Uw", &Market::Uw},
    {"buyW", &Market::buyW},       {"Hw", &Market::Hw},         {"lossVw", &Market::lossVw},
    {"spendW", &Market::spendW},   {"Yw", &Market::Yw},         {"refRw", &Market::refRw},
    {"gainRw", &Market::gainRw},   {"errRw", &Market::errRw},   {"workW", &Market::workW},
    {"refVw", &Market::refVw},     {"gainVw", &Market::gainVw}, {"errVw", &Market::errVw},
    {"wantW", &Market::wantW},

    {"Vk", &Market::Vk},           {"Rk", &Market::Rk},         {"Uk", &Market::Uk},
    {"buyK", &Market::buyK},       {"lossVk", &Market::lossVk}, {"spendK", &Market::spendK},
    {"Yk", &Market::Yk},           {"refRk", &Market::refRk},   {"gainRk", &Market::gainRk},
    {"refVk", &Market::refVk},     {"gainVk", &Market::gainVk}, {"errVk", &Market::errVk},
    {"wantK", &Market::wantK},

    {"dt", &Market::dt},           {"days", &Market::days},
}};

/// Finds a variable by its model name ("Vm", "YkRatio"); case matters.
std::optional<MarketVariable> FindVariable(std::string_view name);

} // namespace mirl
