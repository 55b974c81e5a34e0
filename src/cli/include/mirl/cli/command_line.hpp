#pragma once

#include <span>
#include <string>
#include <string_view>

#include "mirl/base/error.hpp"
#include "mirl/base/option_reader.hpp"
#include "mirl/cli/run_settings.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

struct CommandLine {
    OptionAction action = OptionAction::Run;
    /// The run, for OptionAction::Run without saveScenario.
    RunSettings settings;
    /// --save-scenario: instead of the run, the scenario the file and the options describe is
    /// written to the file named.
    bool saveScenario = false;
    Scenario scenario;
    std::string scenarioOutputPath;
};

/// Parses and checks the arguments that follow the program name, by the one option reader
/// (ReadOptions: long options, GNU style). Once every option is read, the scenario file of
/// --scenario is read and put together with them. The error names what is wrong (a usage error
/// when the command line itself is malformed; the file's error with its place).
Result<CommandLine> ParseCommandLine(std::span<const std::string_view> arguments);

/// The text of --help, made from the option table.
std::string HelpText();

/// The text of --list-completions: what the bash completion offers.
std::string CompletionText();

/// The text of --version.
std::string VersionText();

} // namespace mirl
