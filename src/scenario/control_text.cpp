/*
 * Checks a control's text for encoding, then for length against the limit in that control's entry.
 */
#include "mirl/scenario/control_text.hpp"

#include "mirl/base/text.hpp"
#include "mirl/model/parameter_table.hpp"

namespace mirl {

Status CheckControlText(ControlId id, std::string_view text) {
    const ParameterControl& control = ControlOf(id);
    if (!IsValidUtf8(text)) {
        return Error("text for " + std::string(control.name) + " is not valid UTF-8");
    }
    const std::size_t length = CharacterCount(text);
    // A maxLength of 0 or less sets no limit; with 5, a text of 5 characters passes and 6 fails.
    if (control.maxLength > 0 && length > static_cast<std::size_t>(control.maxLength)) {
        return Error("text of " + std::to_string(length) + " characters for " +
                     std::string(control.name) + ", which holds at most " +
                     std::to_string(control.maxLength));
    }
    return {};
}

} // namespace mirl
