#pragma once

#include <span>
#include <string_view>

namespace mirl {

/// The words that name mirl-sim's commands ("sweep"), as its first argument: what its completion
/// offers there.
std::span<const std::string_view> CommandWords();

/// Runs the mirl-sim command the arguments of `main` name: "sweep" and its arguments, or the
/// plain run. Returns its exit status. Whatever failure it throws becomes
/// one line on standard error, "mirl-sim: what went wrong", and kExitFailure: the runner's errors
/// and the shared core's (a usage error adds the one hint to the command's --help), running out
/// of memory, a thread or other system resource refused, anything else.
int RunMirlSim(int argc, char* argv[]) noexcept;

} // namespace mirl
