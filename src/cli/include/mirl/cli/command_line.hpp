#pragma once

#include <span>
#include <string>
#include <string_view>

#include "mirl/base/error.hpp"
#include "mirl/base/option_reader.hpp"
#include "mirl/cli/run_settings.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// What a command line asks the runner to do.
enum class CommandAction { Run, SaveScenario, ShowHelp, ShowVersion, ShowCompletions };

/// What reading a command's options asks for, as a command's action (Run for OptionAction::Run).
CommandAction CommandActionOf(OptionAction action);

struct CommandLine {
    CommandAction action = CommandAction::Run;
    /// The run, for CommandAction::Run.
    RunSettings settings;
    /// For CommandAction::SaveScenario: the scenario the file and the options describe, and the
    /// file it goes to.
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
