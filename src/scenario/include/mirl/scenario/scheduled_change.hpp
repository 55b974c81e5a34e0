#pragma once

#include <cstdint>
#include <string>

#include "mirl/model/control_id.hpp"

namespace mirl {

/// One scheduled change of a control's text, as if the user had typed it in.
struct ScheduledChange {
    std::int64_t tick = 1; ///< the change comes just before this tick runs (1-based)
    ControlId control = ControlId::Sw;
    std::string text;

    friend bool operator==(const ScheduledChange&, const ScheduledChange&) = default;
};

} // namespace mirl
