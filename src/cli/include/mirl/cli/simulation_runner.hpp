#pragma once

#include <span>
#include <string_view>

#include "mirl/cli/run_settings.hpp"

namespace mirl {

/// Runs the market as the settings describe, writes the CSV (and the picture, if asked for) and,
/// for --check-end, compares the end with the recorded one. Every output is opened before the
/// first tick, so an output that cannot be written fails the run before it starts.
class SimulationRunner {
public:
    explicit SimulationRunner(RunSettings settings);

    /// Does the run; returns the process exit status: 0, or kExitEndDiffers when --check-end
    /// finds a difference. Throws what fails (Failure), for RunMirlSim to report.
    int Run();

private:
    RunSettings settings_;
};

/// `mirl-sim` without a command: parses the arguments, then runs the market, saves the scenario,
/// or shows the help, the version or the completions; returns the exit status, and throws what
/// fails, for RunMirlSim.
int RunPlainCommand(std::span<const std::string_view> arguments);

} // namespace mirl
