#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "mirl/model/control_id.hpp"
#include "mirl/model/market.hpp"

namespace mirl {

/// One parameter control: its names, caption, range, step, default and the variable it sets.
struct ParameterControl {
    ControlId id;
    std::string_view name;    ///< the control's name, e.g. "SrefVm"
    std::string_view label;   ///< the name of its caption label, e.g. "LRefVm"
    std::string_view caption; ///< the caption text, as shown
    std::int32_t minValue;
    std::int32_t maxValue;
    std::int32_t increment;
    std::int32_t defaultValue;
    std::int32_t maxLength;   ///< longest text the edit takes; 0 when the control sets none
    double Market::*variable; ///< the model variable its change handler sets
    bool storedPercent;       ///< the handler stores value / 100 (only the reserve gain)
    bool readAtStart;         ///< InitModel reads it
};

/// The sixteen controls, indexed by ControlId.
inline constexpr std::array<ParameterControl, kControlCount> kControls{{
    // clang-format off
    // id                  name        label       caption                    min  max     inc  def maxLen variable          percent start
    {ControlId::Sw,      "Sw",      "LW",      " Wage, $/day",             10, 500,    10, 200, 0,    &Market::w,      false, false},
    {ControlId::SEp,     "SEp",     "LEp",     " Productivity, Goods/$",   10, 500,    10, 200, 0,    &Market::Ep,     false, false},
    {ControlId::SrefVm,  "SrefVm",  "LRefVm",  " Inventory Control Ref",  100, 100000, 100, 500, 0,    &Market::refVm,  false, true},
    {ControlId::SgainVm, "SgainVm", "LgainVm", " Inventory Control Gain",   1, 100,     1,  30, 0,    &Market::gainVm, false, true},
    {ControlId::SrefRm,  "SrefRm",  "LrefRm",  " Reserve Control Ref",      1, 10000, 100, 1000, 0,   &Market::refRm,  false, true},
    {ControlId::SgainRm, "SgainRm", "LgainRm", " Reserve Control Gain",     1, 100,     1,  50, 0,    &Market::gainRm, true,  true},
    {ControlId::SUw,     "SUw",     "LUw",     " Goods Used per day",       1, 500,     1,  30, 0,    &Market::Uw,     false, true},
    {ControlId::SrefVw,  "SrefVw",  "LrefVw",  " Goods Inventory Ref",      1, 1000,   10, 100, 0,    &Market::refVw,  false, true},
    {ControlId::SgainVw, "SgainVw", "LgainVw", " Inventory Control Gain",   1, 100,     1,  20, 0,    &Market::gainVw, false, true},
    {ControlId::SrefRw,  "SrefRw",  "LrefRw",  " Reserve Control Ref",      1, 5000,  100, 1000, 0,   &Market::refRw,  false, true},
    {ControlId::SgainRw, "SgainRw", "LgainRw", " Reserve Control Gain",     1, 200,     1,  30, 0,    &Market::gainRw, false, true},
    {ControlId::SUk,     "SUk",     "LUk",     " Goods Used per day",       1, 200,    10,  50, 0,    &Market::Uk,     false, true},
    {ControlId::SrefVk,  "SrefVk",  "LrefVk",  " Goods Inventory Ref",      1, 1000,   10, 200, 0,    &Market::refVk,  false, true},
    {ControlId::SGainVk, "SGainVk", "LgainVk", " Inventory Control Gain",   1, 50,      1,  50, 0,    &Market::gainVk, false, true},
    {ControlId::SrefRk,  "SrefRk",  "LRefRk",  " Reserve Control Ref",      1, 500,   100,   1, 2000, &Market::refRk,  false, true},
    {ControlId::SgainRk, "SgainRk", "LgainRk", " Reserve Control Gain",     1, 50,      1,   1, 0,    &Market::gainRk, false, true},
    // clang-format on
}};

constexpr const ParameterControl& ControlOf(ControlId id) {
    return kControls[Index(id)];
}

/// True when another control has the same caption, as the three sectors' "Reserve Control Ref"
/// have, so that the caption alone does not say which control it is.
constexpr bool IsCaptionShared(ControlId id) {
    int holders = 0;
    for (const ParameterControl& control : kControls) {
        if (control.caption == ControlOf(id).caption) ++holders;
    }
    return holders > 1;
}

/// Finds a control by its name ("SrefVm"); case matters.
std::optional<ControlId> FindControl(std::string_view name);

/// The change handler of a control: stores the control's current value (already read by the value
/// rule) in its model variable, divided by 100 for the reserve gain. Nothing else happens.
void ApplyControlValue(Market& market, ControlId id, std::int32_t value);

/// The control values InitModel reads when every control shows its default.
std::int32_t DefaultControlValue(ControlId id);

} // namespace mirl
