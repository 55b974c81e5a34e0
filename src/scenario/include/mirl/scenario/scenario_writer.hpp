#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mirl/base/error.hpp"
#include "mirl/model/control_id.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

// A scenario written out as a TOML file people can read and edit: the title and description,
// then [controls], [start], one [[change]] block per change, [run] and [end], each only when it
// holds something. Controls and variables come in the program's order, with the values of a
// table lined up. Every number reads back as the identical double.

/// The whole file. A variable set twice in `start` is written once, with its last value (the one
/// a run ends up with).
std::string FormatScenario(const Scenario& scenario);

/// The whole file, when the reader takes it back: at most kMostChanges changes in at most
/// kLargestScenarioFile bytes. Otherwise an error that says which bound it passes.
Result<std::string> ScenarioFileText(const Scenario& scenario);

/// Room enough for any [end] block (AppendEndBlock) in a file's last bytes.
inline constexpr std::size_t kEndBlockRoom = 4096;

/// The part of the file before the changes: the title, the description, [controls], [start].
std::string FormatScenarioHead(const Scenario& scenario);

/// Appends one [[change]] block, a blank line first; its `by` key only when `by` is not empty.
void AppendChangeBlock(std::string& out, std::int64_t tick, ControlId control,
                       std::string_view text, std::string_view by = {});

/// Appends the [end] table, a blank line first. A TOML float may be inf or nan but a scenario
/// may not, so an end with such a value is written as a comment that says so, and the file
/// keeps no end.
void AppendEndBlock(std::string& out, const EndState& end);

} // namespace mirl
