#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario.hpp"

// Scenarios between Python and C++. A scenario in Python is an object with the attributes of
// mirl.Scenario (title, description, controls, start, changes, ticks, every, vars, end); a run's
// own settings come as the keyword arguments of mirl.run and mirl.sweep. Both are checked as the
// scenario reader and mirl-sim's options check theirs: a wrong name or value raises ValueError,
// a wrong type TypeError, each naming the argument or field at fault.

namespace mirl::python {

/// The C++ scenario of a mirl.Scenario object; `what` names it in an error ("scenario").
Scenario ScenarioOf(pybind11::handle scenario, const std::string& what);

/// The fields of a scenario, as the keyword arguments of mirl.Scenario: title, description,
/// controls {name: text}, start {name: value}, changes [(tick, control, text)], ticks, every,
/// vars [name] and end (ticks, {name: value}), each None when the scenario has none.
pybind11::dict FieldsOf(const Scenario& scenario);

/// What a run's keyword arguments say, as a scenario to merge with a file's: `controls` {name:
/// text}, `start` {name: number}, `changes` [(tick, control, text)] (or objects with those
/// attributes), `ticks`, `every` and `vars` (None where not given).
Scenario OptionsOf(pybind11::handle controls, pybind11::handle start, pybind11::handle changes,
                   pybind11::handle ticks, pybind11::handle every, pybind11::handle vars);

/// Raises mirl.ScenarioError (file, line, column, message).
[[noreturn]] void RaiseScenarioError(const std::string& file, std::uint32_t line,
                                     std::uint32_t column, const std::string& message);

/// The run that `scenario` (None, a scenario file's name as a str, or a mirl.Scenario) and the
/// options describe, merged as mirl-sim merges --scenario with its options. A file that cannot
/// be read, and a fault of the file found once it meets the options, raise mirl.ScenarioError
/// with the file's line and column; a fault of the options raises ValueError.
MergedRun MergedRunOf(pybind11::handle scenario, const Scenario& options);

} // namespace mirl::python
