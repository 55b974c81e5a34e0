#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/classroom/classroom_settings.hpp"

namespace mirl {

/// What the window program's command line asks for.
enum class WindowAction { Run, ShowHelp, ShowVersion };

/// The window program's command line, parsed.
struct WindowOptions {
    WindowAction action = WindowAction::Run;
    std::string scenarioPath; ///< --scenario: the scenario the window opens with; empty: none
    std::string recordPath;   ///< --record: where the session is recorded; empty: nowhere
    bool trends = false;      ///< --trends: the trends window opens with the main window
    /// --classroom: where students join from their browsers; nothing: no classroom
    std::optional<ClassroomSettings> classroom;
    /// The arguments that are Qt's own options and their values, as indices into the arguments
    /// parsed, in their order: they go to the application object.
    std::vector<std::size_t> qtArguments;
};

/// A command line the window program refuses; what() says what is wrong, on one line.
class WindowOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Parses the arguments that follow the program name. The program's own options are long options,
/// GNU style: "--opt=value" or "--opt value", any unambiguous prefix of an option's name. Qt's own
/// options (-platform NAME, -style NAME, ...) are recognised by their full names, with one dash
/// or two, and left for Qt with their values. --help and --version act as soon as they are
/// reached. Throws WindowOptionError for an unknown option, a missing or superfluous value, any
/// other argument, and --scenario and --record naming the same file.
WindowOptions ParseWindowOptions(std::span<const std::string_view> arguments);

/// The text of --help.
std::string WindowHelpText();

/// The text of --version.
std::string WindowVersionText();

} // namespace mirl
