#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mirl/base/error.hpp"
#include "mirl/base/option_reader.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// What the options that say how a run starts, what changes during it and how long it lasts
/// (--scenario, --control, --set, --change and --ticks) have said: read alike by the plain runner
/// and the sweep, each of which puts RunSetupRows in its own table.
struct RunSetup {
    /// What the options say of the run, in the form of a scenario, to merge with the file's.
    Scenario options;
    /// Each change as given, for a message about its tick once the tick count is known.
    std::vector<std::string> changeEchoes;
    std::string scenarioPath;

    /// The scenario file of --scenario, or an empty scenario when none is named.
    Result<Scenario> ReadScenario() const;

    /// Refuses a --change outside ticks 1..`last`: the file may give the run another length than
    /// the default, so the ticks of the changes are checked only once it is read.
    Status CheckChangeTicks(std::int64_t last) const;
};

/// The rows of --scenario, --ticks, --control, --change and --set, in that order, filling `setup`.
std::vector<OptionRow> RunSetupRows(RunSetup& setup);

} // namespace mirl
