#pragma once

#include "mirl/cli/run_settings.hpp"

namespace mirl {

/// Runs the market as the settings describe, writes the CSV (and the picture, if asked for) and,
/// for --check-end, compares the end with the recorded one. Every output is opened before the
/// first tick, so an output that cannot be written fails the run before it starts.
class SimulationRunner {
public:
    explicit SimulationRunner(RunSettings settings);

    /// Does the run; returns the process exit status: 0, or kExitEndDiffers when --check-end
    /// finds a difference. Throws what fails (CliError), for RunGuarded to report.
    int Run();

private:
    RunSettings settings_;
};

} // namespace mirl
