#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// The options that say how a run starts, what changes during it and how long it lasts, read
/// alike by the plain runner and the sweep: --scenario, --control, --set, --change and --ticks.
/// A parser derives from it and puts these handlers in its own option table.
class RunSetupOptions {
protected:
    void OnTicks(std::string_view value);
    void OnControl(std::string_view value);
    void OnChange(std::string_view value);
    void OnSet(std::string_view value);
    void OnScenario(std::string_view value);

    /// The scenario file of --scenario, or an empty scenario when none is named. Throws
    /// CliError with the file's error as "FILE:LINE:COLUMN: what".
    Scenario ReadScenario() const;

    /// Refuses a --change outside ticks 1..`last`: the file may give the run another length than
    /// the default, so the ticks of the changes are checked only once it is read.
    void CheckChangeTicks(std::int64_t last) const;

    /// What the options say of the run, in the form of a scenario, to merge with the file's.
    Scenario options_;
    /// Each change as given, for a message about its tick once the tick count is known.
    std::vector<std::string> changeEchoes_;
    std::string scenarioPath_;
};

} // namespace mirl
