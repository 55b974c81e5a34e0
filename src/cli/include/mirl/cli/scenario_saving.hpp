#pragma once

#include <string>

#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// Writes `scenario` to `path` for --save-scenario: the file appears whole or not at all, as the
/// CSV of --output does. Throws Failure naming the file and the reason, and for more changes than
/// a scenario holds (kMostChanges), which its reader would refuse.
void SaveScenario(const std::string& path, const Scenario& scenario);

} // namespace mirl
