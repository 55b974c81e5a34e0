#pragma once

#include <span>
#include <string>
#include <string_view>

#include "mirl/base/error.hpp"
#include "mirl/cli/command_line.hpp"
#include "mirl/cli/compare_settings.hpp"

namespace mirl {

/// What the command line of `mirl-sim compare` asks for.
struct CompareCommandLine {
    OptionAction action = OptionAction::Run;
    CompareSettings settings; ///< for OptionAction::Run
};

/// Parses and checks the arguments that follow "compare": two scenario files or more, each run
/// as `mirl-sim --scenario FILE` runs it with the options of the run's setup (--control, --set,
/// --change, --drop-change, --ticks) applied to every run, or with "RUN/" before their value to
/// run RUN alone (1 for the first file). Every file is read before anything runs; the error
/// names what is wrong.
Result<CompareCommandLine> ParseCompareCommandLine(std::span<const std::string_view> arguments);

/// The text of `mirl-sim compare --help`, made from the option table.
std::string CompareHelpText();

/// The text of `mirl-sim compare --list-completions`.
std::string CompareCompletionText();

/// `mirl-sim compare`: parses its arguments, then compares the runs, shows the help or the
/// version; returns the exit status, and throws what fails, for RunMirlSim.
int RunCompareCommand(std::span<const std::string_view> arguments);

} // namespace mirl
