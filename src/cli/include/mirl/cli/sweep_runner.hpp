#pragma once

#include <span>
#include <string_view>

#include "mirl/cli/sweep_command_line.hpp"

namespace mirl {

/// Does a sweep as its settings describe: the runs on their threads, the CSV rows written in run
/// order as the first runs are done, a progress bar, the chart, Ctrl+C. Every output is opened
/// before the first run, so one that cannot be written fails the sweep before it starts.
class SweepRunner {
public:
    explicit SweepRunner(SweepSettings settings);

    /// Does the sweep; returns the process exit status, 0. Throws what fails, a run's failure on
    /// its thread among it, for RunMirlSim to report. A signal that stops it ends the program by
    /// that signal, once the outputs are taken back.
    int Run();

private:
    SweepSettings settings_;
};

/// `mirl-sim sweep`: parses the arguments that follow "sweep", then runs the sweep, shows the
/// help or the version; returns the exit status, and throws what fails, for RunMirlSim.
int RunSweepCommand(std::span<const std::string_view> arguments);

} // namespace mirl
