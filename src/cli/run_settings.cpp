/*
 * Writes each control's default value as text, placed by the control's index and not by its
 * position in the table.
 */
#include "mirl/cli/run_settings.hpp"

#include "mirl/model/parameter_table.hpp"

namespace mirl {

std::array<std::string, kControlCount> RunSettings::DefaultControlTexts() {
    std::array<std::string, kControlCount> texts;
    for (const ParameterControl& control : kControls) {
        texts[Index(control.id)] = std::to_string(control.defaultValue);
    }
    return texts;
}

} // namespace mirl
