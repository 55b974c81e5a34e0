#pragma once

#include <string>

#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// Exit status of --check-end when the run does not end in the recorded state.
inline constexpr int kExitEndDiffers = 1;

/// What --check-end found.
struct EndCheck {
    bool identical = false;
    /// One line without the program name: that every variable is identical, or the first one
    /// (in the order of kMarketVariables) that is not, with both values.
    std::string message;
};

/// Compares the state a run reached with the end recorded in its scenario, both after the same
/// number of ticks, bit for bit: -0.0 and 0.0 differ. The values are shown in the shortest form
/// that reads back as the same double.
EndCheck CheckEnd(const EndState& recorded, const EndState& reached);

} // namespace mirl
