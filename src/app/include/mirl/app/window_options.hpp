#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/app/window_settings.hpp"
#include "mirl/base/error.hpp"
#include "mirl/base/option_reader.hpp"
#include "mirl/classroom/classroom_settings.hpp"

namespace mirl {

/// The window program's command line, parsed.
struct WindowOptions {
    OptionAction action = OptionAction::Run;
    std::string scenarioPath; ///< --scenario: the scenario the window opens with; empty: none
    std::string recordPath;   ///< --record: where the session is recorded; empty: nowhere
    bool trends = false;      ///< --trends: the trends window opens with the main window
    WindowSettings settings;  ///< --zoom, --apply-on-enter, --gentle
    /// --compare: the scenario the trends window compares the market with from the start; empty:
    /// none.
    std::string comparePath;
    /// --classroom: where students join from their browsers; nothing: no classroom
    std::optional<ClassroomSettings> classroom;
    /// The arguments that are Qt's own options and their values, as indices into the arguments
    /// parsed, in their order: they go to the application object.
    std::vector<std::size_t> qtArguments;
};

/// Parses the arguments that follow the program name by the one option reader (ReadOptions):
/// the program's own options are long options, GNU style, "--" ends them. Qt's own options
/// (-platform NAME, -style NAME, ...) are taken first, by their full names, with one dash or two,
/// and left for Qt with their values. --help and --version act as soon as they are reached. The
/// error (a usage error when the command line is malformed) names an unknown option, a missing or
/// superfluous value, any other argument, and --scenario and --record naming the same file.
Result<WindowOptions> ParseWindowOptions(std::span<const std::string_view> arguments);

/// The text of --help, made from the option table.
std::string WindowHelpText();

/// The text of --list-completions: what the bash completion offers.
std::string WindowCompletionText();

/// The text of --version.
std::string WindowVersionText();

} // namespace mirl
