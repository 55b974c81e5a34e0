#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/base/error.hpp"

// The one command-line reader of every Mirl program: a table with one row per option (its name,
// the placeholder of its value, its help text, the handler that takes the value, what the shell
// completes it with), read GNU style and printed as --help from the same rows, so that the help,
// the completion and what the reader accepts cannot drift apart.
//
// Reading: long options only, "--name=value" or "--name value" (the next argument, whatever it
// starts with), any unambiguous prefix of a name; "--" ends the options, and every argument after
// it is positional. A row with an `implicitValue` may be given without its value ("--name[=VALUE]"
// in --help): "--name" alone takes that value, and "--name value" takes the next argument only
// where it cannot be meant otherwise, in a command without positional arguments and when it does
// not start with "-". A command that takes positional arguments (files, say) names them in
// `OptionTable::positional`; they may stand anywhere among the options. A program that shares its
// command line with a toolkit (the window's Qt options) names a `foreign` reader, asked first at
// every argument. --help and --version act as soon as they are reached; the hidden
// --list-completions prints what the bash completion offers.
//
// Adding an option is adding a row: name, placeholder (empty for an option without a value),
// help, handler, completion kind. A handler gets the value and returns a Status: an Error whose
// `what` ends with " in --name value" (Echo) names the fault; the reader itself reports the
// malformed command lines, as usage errors. Options several commands share are a function that
// returns their rows bound to a settings struct, put in each command's table (composition, no
// inheritance). Rules between options, and the rules of the library that does the work, are
// checked after reading, by the command and that library, not by the handlers. For example:
//
//     {"zoom", "F", "draw the main window F times larger, F from 1 to 3",
//      [&settings](std::string_view value) -> Status { /* parse, check, settings.zoom = ... */ }},
//
// goes into a section of the program's table; --help shows it, the completion offers it, a
// prefix such as "--zo" finds it, and a prefix it now shares with another option is refused as
// ambiguous with both named.
//
// Completion kinds (the bash completion's table maps each to what it offers): "" nothing,
// "file" any file, "file:svg,png" files with those endings, "folder", "control=" a control name
// then "=", "tick:control=" a tick, ":" and a control, then "=", "tick:control" the same without
// the "=", "variable=", "parameter=" a control or a variable, "variable" and "variables" one or a
// comma list of variable names, "measure" and "measures" one or a comma list of KIND:VAR,
// "choice:a,b" one of the words listed.

namespace mirl {

/// One option.
struct OptionRow {
    std::string_view name;        ///< without the dashes: "ticks"
    std::string_view placeholder; ///< what the value is, in --help: "N"; empty: takes no value
    std::string help;             ///< wrapped to the help's width; "\n" starts a new paragraph
    /// Takes the value (empty for an option without one); an Error refuses it.
    std::function<Status(std::string_view value)> handle;
    std::string_view complete = {}; ///< the completion kind of its value (see above)
    /// Makes the value optional: what the option alone takes. Only for a row with a placeholder.
    std::optional<std::string> implicitValue = {};
};

/// Rows under one heading of --help ("Options:").
struct OptionSection {
    std::string heading;
    std::vector<OptionRow> rows;
};

/// The arguments of a command that are not options, such as files.
struct PositionalArguments {
    std::string_view placeholder; ///< as the usage shows it: "FILE"
    /// Takes one argument; empty: the command takes none, and one is a usage error.
    std::function<Status(std::string_view argument)> handle;
    std::string_view complete = {}; ///< completion kind
};

/// Names the bash completion offers for a kind of value ("control", "variable", "measure").
struct CompletionWords {
    std::string_view kind;
    std::span<const std::string_view> words;
};

/// Takes a foreign option at `arguments[at]` with its value: returns how many arguments it took,
/// 0 when the argument is none of them.
using ForeignOptions =
    std::function<Result<std::size_t>(std::span<const std::string_view> arguments, std::size_t at)>;

/// One command's command line.
struct OptionTable {
    std::string usage;       ///< the help's first lines: "Usage: mirl-sim [OPTION]...\n"
    std::string description; ///< what follows them, up to the options (lines as written)
    std::vector<OptionSection> sections;
    std::string epilogue; ///< after the options (lines as written)
    /// Columns at which a row's help starts (and goes on, 2 further in); the text's width.
    std::size_t helpColumn = 27;
    std::size_t width = 79;
    PositionalArguments positional;
    ForeignOptions foreign;
    std::vector<std::string_view> commands; ///< subcommands, offered as the first word
    std::vector<CompletionWords> words;
};

/// What a command line asks for once read.
enum class OptionAction { Run, ShowHelp, ShowVersion, ShowCompletions };

/// Reads `arguments` (those after the program's or command's name) by `table`: each handler is
/// called in turn. --help, --version and --list-completions, added to every table, stop reading
/// as soon as they are reached. An Error with `usage` set when the command line is malformed
/// ("unrecognized option '--x'", "option '--s' is ambiguous; possibilities: ...", "option
/// '--ticks' requires an argument", "option '--help' doesn't allow an argument", "unexpected
/// argument 'x'"); the handler's own Error otherwise.
Result<OptionAction> ReadOptions(const OptionTable& table,
                                 std::span<const std::string_view> arguments);

/// The texts a command shows when its options ask for no run, each made when it is shown.
struct CommandTexts {
    std::string (*help)();
    std::string (*version)();
    std::string (*completions)();
};

/// The text `action` asks to be shown instead of a run: the command's help, its version or its
/// completions; nothing for a run.
std::optional<std::string> TextInsteadOfRun(OptionAction action, const CommandTexts& texts);

/// The text of --help: the usage, the description, each section's rows (the name with its
/// placeholder, "--name=N", or "--name[=N]" when it may be left out; the help wrapped beside or
/// below it), --help and --version, the epilogue.
std::string OptionHelp(const OptionTable& table);

/// The text of --list-completions, one line for each: "option --NAME [PLACEHOLDER [KIND]]" (the
/// placeholder in brackets, "[N]", when the value may be left out), "positional PLACEHOLDER KIND",
/// "command NAME", "word KIND WORD".
std::string OptionCompletions(const OptionTable& table);

} // namespace mirl
