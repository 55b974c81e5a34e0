#pragma once

#include <functional>

namespace mirl {

/// Runs one mirl-sim command, the plain run or the sweep, and returns its exit status. Whatever
/// failure it throws becomes one line on standard error, "mirl-sim: what went wrong", and
/// kExitFailure: the runner's errors and the shared core's (a usage error adds the one hint to
/// --help), running out of memory, a thread or other system resource refused, anything else.
int RunGuarded(const std::function<int()>& command) noexcept;

} // namespace mirl
