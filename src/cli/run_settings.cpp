#include "cli/run_settings.hpp"

#include "model/parameter_table.hpp"

namespace mirl {

std::array<std::string, kControlCount> RunSettings::DefaultControlTexts() {
    std::array<std::string, kControlCount> texts;
    for (const ControlSpec& spec : kControls) {
        texts[Index(spec.id)] = std::to_string(spec.defaultValue);
    }
    return texts;
}

} // namespace mirl
