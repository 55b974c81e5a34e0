#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mirl/base/error.hpp"
#include "mirl/model/control_id.hpp"

namespace mirl {

/// Checks a text for a control, at start or as a change: any valid UTF-8 is allowed (the value
/// rule reads it; a scenario file holds UTF-8 only, so that a text saved reads back the same), but
/// no longer than the control holds.
Status CheckControlText(ControlId id, std::string_view text);

} // namespace mirl
