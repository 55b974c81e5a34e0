/*
 * Finds parameter controls by name and writes their whole-number values into the market variable
 * each one is bound to.
 */
#include "mirl/model/parameter_table.hpp"

namespace mirl {

// Runs at compile time, so an entry of `kControls` placed out of step with its id stops the build.
static_assert(
    [] {
        for (std::size_t i = 0; i < kControls.size(); ++i) {
            if (Index(kControls[i].id) != i) return false;
        }
        return true;
    }(),
    "kControls must be indexed by ControlId");

std::optional<ControlId> FindControl(std::string_view name) {
    for (const ParameterControl& control : kControls) {
        if (control.name == name) return control.id;
    }
    return std::nullopt;
}

// A control stored as a percentage turns 25 into 0.25; the others store 25 unchanged.
void ApplyControlValue(Market& market, ControlId id, std::int32_t value) {
    const ParameterControl& control = ControlOf(id);
    const double converted = static_cast<double>(value);
    // An IEEE division gives the double nearest value / 100.
    market.*control.variable = control.storedPercent ? converted / 100 : converted;
}

std::int32_t DefaultControlValue(ControlId id) {
    return ControlOf(id).defaultValue;
}

} // namespace mirl
