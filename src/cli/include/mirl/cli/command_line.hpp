#pragma once

#include <span>
#include <string>
#include <string_view>

#include "mirl/cli/run_settings.hpp"

namespace mirl {

/// What a command line asks the runner to do.
enum class CommandAction { Run, ShowHelp, ShowVersion };

struct CommandLine {
    CommandAction action = CommandAction::Run;
    RunSettings settings;
};

/// Parses and checks the arguments that follow the program name. Long options only, GNU style:
/// "--opt=value" or "--opt value", any unambiguous prefix of an option's name, "--" ends the
/// options. --help and --version act as soon as they are reached. Throws CliError naming what is
/// wrong (a usage error when the command line itself is malformed).
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

/// The text of --help.
std::string HelpText();

/// The text of --version.
std::string VersionText();

} // namespace mirl
