#pragma once

#include <optional>
#include <string>

#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// Reads the scenario file the window opens (--scenario, or Open in the trends window). On
/// failure returns nothing and sets `error` to the one line that says what is wrong and where.
std::optional<Scenario> ReadOpeningScenario(const std::string& path, std::string& error);

} // namespace mirl
