#pragma once

#include <span>
#include <string>
#include <string_view>

#include "mirl/cli/run_settings.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// What a command line asks the runner to do.
enum class CommandAction { Run, SaveScenario, ShowHelp, ShowVersion };

struct CommandLine {
    CommandAction action = CommandAction::Run;
    /// The run, for CommandAction::Run.
    RunSettings settings;
    /// For CommandAction::SaveScenario: the scenario the file and the options describe, and the
    /// file it goes to.
    Scenario scenario;
    std::string scenarioOutputPath;
};

/// Parses and checks the arguments that follow the program name. Long options only, GNU style:
/// "--opt=value" or "--opt value", any unambiguous prefix of an option's name, "--" ends the
/// options. --help and --version act as soon as they are reached. Once every option is read,
/// the scenario file of --scenario is read and put together with them. Throws CliError naming
/// what is wrong (a usage error when the command line itself is malformed; the file's error as
/// "FILE:LINE:COLUMN: what").
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

/// The text of --help.
std::string HelpText();

/// The text of --version.
std::string VersionText();

} // namespace mirl
