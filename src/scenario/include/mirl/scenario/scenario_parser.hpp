#pragma once

#include <string>
#include <string_view>

#include "mirl/base/error.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// Reads a scenario from the text of a TOML file; `fileName` names it in an error. The first
/// thing wrong, in the order of the file, is the error: a text that is no TOML, an unknown
/// key, table, control or variable, a value of the wrong type or out of its range, a number that
/// is not finite, a change out of tick order, a name given twice. Keys, arrays or tables nested
/// deeper than a scenario needs (64 levels) are refused before the TOML is parsed. The error
/// names the file and, when it is about a place in it, the line and column (in characters).
Result<Scenario> ParseScenario(std::string_view text, std::string_view fileName);

/// Reads a scenario file; a file that cannot be read gives "FILE: cannot read: reason".
Result<Scenario> ReadScenarioFile(const std::string& path);

} // namespace mirl
