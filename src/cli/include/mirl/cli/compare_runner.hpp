#pragma once

#include <cstdint>
#include <span>

#include "mirl/cli/compare_settings.hpp"

namespace mirl {

/// The steps a comparison runs: those of its shortest run.
std::int64_t ComparedTicks(std::span<const MergedRun> runs);

/// Runs the runs of a comparison on the same steps, writes their CSV (a `run` column first) and
/// chart, and reports on standard error, for every pair, where it first parts or that it is
/// identical. Runs of different lengths are compared over the shortest, with a note saying so.
/// Every output is opened before the first tick and replaced only when all are written.
class CompareRunner {
public:
    explicit CompareRunner(CompareSettings settings);

    /// Does the comparison; returns 0. Throws what fails (a Failure), for RunGuarded to report.
    int Run();

private:
    CompareSettings settings_;
};

} // namespace mirl
