#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// What is wrong with a scenario file, and where.
struct ScenarioError {
    std::string file;         ///< the file's name as the user gave it
    std::uint32_t line = 0;   ///< 1-based; 0 when the error is about the file as a whole
    std::uint32_t column = 0; ///< 1-based, in characters
    std::string message;
};

/// The error as one line: "FILE:LINE:COLUMN: message", or "FILE: message" without a place.
std::string FormatScenarioError(const ScenarioError& error);

/// A scenario, or the one error that stopped it being read.
using ScenarioOrError = std::variant<Scenario, ScenarioError>;

/// Reads a scenario from the text of a TOML file; `fileName` names it in an error. The first
/// thing wrong, in the order of the file, is the error: a text that is no TOML, an unknown
/// key, table, control or variable, a value of the wrong type or out of its range, a number that
/// is not finite, a change out of tick order, a name given twice. Keys, arrays or tables nested
/// deeper than a scenario needs (64 levels) are refused before the TOML is parsed.
ScenarioOrError ParseScenario(std::string_view text, std::string_view fileName);

/// Reads a scenario file; a file that cannot be read gives "FILE: cannot read: reason".
ScenarioOrError ReadScenarioFile(const std::string& path);

} // namespace mirl
