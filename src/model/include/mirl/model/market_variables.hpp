#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "mirl/model/market.hpp"

namespace mirl {

/// A model variable that can be read or set by its name.
struct MarketVariable {
    std::string_view name;
    double Market::*member;
    std::string_view unit; ///< "Goods", "$", "$/day", ...; empty for a pure number
};

/// Every double of the market, in a fixed order: the plant, the wage-income consumer, the
/// capital-income consumer, then the clock. This is the column order of the runner's output.
inline constexpr std::array<MarketVariable, 55> kMarketVariables{{
    // clang-format off
    {"Vm",      &Market::Vm,      "Goods"},
    {"Rm",      &Market::Rm,      "$"},
    {"Fm",      &Market::Fm,      "$"},
    {"Qm",      &Market::Qm,      "Goods/day"},
    {"Cm",      &Market::Cm,      "$/day"},
    {"Ym",      &Market::Ym,      "$/day"},
    {"Ep",      &Market::Ep,      "Goods/day of work"},
    {"lossVm",  &Market::lossVm,  "1/day"},
    {"refFm",   &Market::refFm,   "$"},
    {"errFm",   &Market::errFm,   "$"},
    {"gainFm",  &Market::gainFm,  ""},
    {"invFm",   &Market::invFm,   "$/day"},
    {"refVm",   &Market::refVm,   "Goods"},
    {"errVm",   &Market::errVm,   "Goods"},
    {"gainVm",  &Market::gainVm,  ""},
    {"ctrlVm",  &Market::ctrlVm,  "$/Goods"},
    {"refRm",   &Market::refRm,   "$"},
    {"errRm",   &Market::errRm,   "$"},
    {"gainRm",  &Market::gainRm,  ""},
    {"ctrlRm",  &Market::ctrlRm,  ""},
    {"P",       &Market::P,       "$/Goods"},
    {"YkRatio", &Market::YkRatio, ""},
    {"YkSet",   &Market::YkSet,   "$/day"},
    {"w",       &Market::w,       "$/day"},

    {"Vw",      &Market::Vw,      "Goods"},
    {"Rw",      &Market::Rw,      "$"},
    {"Uw",      &Market::Uw,      "Goods/day"},
    {"buyW",    &Market::buyW,    "Goods/day"},
    {"Hw",      &Market::Hw,      "day/day"},
    {"lossVw",  &Market::lossVw,  "1/day"},
    {"spendW",  &Market::spendW,  "$/day"},
    {"Yw",      &Market::Yw,      "$/day"},
    {"refRw",   &Market::refRw,   "$"},
    {"gainRw",  &Market::gainRw,  ""},
    {"errRw",   &Market::errRw,   "$"},
    {"workW",   &Market::workW,   "day/day"},
    {"refVw",   &Market::refVw,   "Goods"},
    {"gainVw",  &Market::gainVw,  ""},
    {"errVw",   &Market::errVw,   "Goods"},
    {"wantW",   &Market::wantW,   "$/day"},

    {"Vk",      &Market::Vk,      "Goods"},
    {"Rk",      &Market::Rk,      "$"},
    {"Uk",      &Market::Uk,      "Goods/day"},
    {"buyK",    &Market::buyK,    "Goods/day"},
    {"lossVk",  &Market::lossVk,  "1/day"},
    {"spendK",  &Market::spendK,  "$/day"},
    {"Yk",      &Market::Yk,      "$/day"},
    {"refRk",   &Market::refRk,   "$"},
    {"gainRk",  &Market::gainRk,  ""},
    {"refVk",   &Market::refVk,   "Goods"},
    {"gainVk",  &Market::gainVk,  ""},
    {"errVk",   &Market::errVk,   "Goods"},
    {"wantK",   &Market::wantK,   "$/day"},

    {"dt",      &Market::dt,      "days"},
    {"days",    &Market::days,    "days"},
    // clang-format on
}};

/// Finds a variable by its model name ("Vm", "YkRatio"); case matters.
std::optional<MarketVariable> FindVariable(std::string_view name);

/// Finds the variable held in `member` of Market.
std::optional<MarketVariable> VariableOf(double Market::*member);

/// The place in kMarketVariables of the variable held in `member` (the column of the runner's
/// output, the index of an end state's values).
std::optional<std::size_t> VariableIndexOf(double Market::*member);

/// Whether `value` may be set as a start value of `variable`: any finite number, except that the
/// model divides by the price P and the tick length dt, which must therefore be positive.
bool IsAllowedStartValue(const MarketVariable& variable, double value);

} // namespace mirl
