#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mirl/model/control_id.hpp"

namespace mirl {

/// The longest author a change names, in characters.
inline constexpr std::size_t kLongestAuthor = 100;

/// One scheduled change of a control's text, as if the user had typed it in.
struct ScheduledChange {
    std::int64_t tick = 1; ///< the change comes just before this tick runs (1-based)
    ControlId control = ControlId::Sw;
    std::string text;
    /// Who made the change, for whoever reads the file ("Ana (plant)"); empty: not said. The
    /// runner ignores it.
    std::string by{};

    friend bool operator==(const ScheduledChange&, const ScheduledChange&) = default;
};

} // namespace mirl
