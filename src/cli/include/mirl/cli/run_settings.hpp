#pragma once

#include <optional>
#include <string>

#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// Everything one run of the headless runner needs: the run, put together from the scenario file
/// and the options, and where its results go. The defaults are a plain run of 1000 ticks that
/// prints every variable after the last one on standard output.
struct RunSettings {
    MergedRun run;
    /// --check-end: the end recorded in the scenario file, which the run must reach bit for bit.
    std::optional<EndState> expectedEnd;
    /// The CSV file; empty writes to standard output, or with --check-end nowhere.
    std::string outputPath;
    /// The PNG file of the dashboard after the last tick; empty draws none.
    std::string picturePath;
    int clientWidth = 1024; ///< pixels
    int clientHeight = 768; ///< pixels
};

} // namespace mirl
