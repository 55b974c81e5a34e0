#pragma once

#include <cstdint>

#include "mirl/cli/run_settings.hpp"
#include "mirl/model/market.hpp"

namespace mirl {

/// Runs the market for the settings' ticks, applying the scheduled control changes, and writes
/// the CSV (and the picture, if asked for). Every output is opened before the first tick, so an
/// output that cannot be written fails the run before it starts.
class SimulationRunner {
public:
    explicit SimulationRunner(RunSettings settings);

    /// Does the run; returns the process exit status (0, or kExitFailure after reporting the
    /// error on standard error).
    int Run();

private:
    /// The run itself; throws CliError.
    void RunAndCommit();

    /// The market as the window program starts it: InitModel reading the controls' texts, then
    /// the variables the settings override.
    void Start();

    /// Applies, in order, the changes that come just before tick `tick`; returns the index of the
    /// first change still to come.
    std::size_t ApplyChanges(std::size_t next, std::int64_t tick);

    RunSettings settings_;
    Market market_;
};

} // namespace mirl
