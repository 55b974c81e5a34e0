/*
 * Turns the window program's command line into a WindowOptions and makes its help, completion and
 * version texts. One table of rows, built by the Parser's constructor, serves both reading and
 * texts, so an option's help and handler stand side by side. ReadOptions works through the
 * arguments by that table; the handlers check each value and store it in the Parser, and Qt's own
 * options go through a separate hook that notes their positions. Rules that span several options
 * are checked once everything is read. A Parser serves one parse, since its result is moved out at
 * the end.
 */
#include "mirl/app/window_options.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "mirl/base/file_replacement.hpp"
#include "mirl/base/option_reader.hpp"
#include "mirl/base/option_values.hpp"
#include "mirl/base/text.hpp"
#include "mirl/classroom/secret.hpp"

#ifndef MIRL_VERSION
// Has to be a string literal, because WindowVersionText joins it to its neighbours as adjacent
// literals.
#define MIRL_VERSION "unknown"
#endif

namespace mirl {

namespace {

/// How one of Qt's own options takes its value.
enum class QtValue {
    None,         ///< "-reverse"
    Next,         ///< "-platform xcb"
    NextOrInline, ///< "-style fusion" or "-style=fusion"
    Inline,       ///< "-qmljsdebugger=port:1234"
};

// The name stands without dashes, since TakeQtOption strips them before it compares.
struct QtOption {
    std::string_view name;
    QtValue value;
};

/// The options QApplication and QGuiApplication take from the command line.
// clang-format off
constexpr std::array<QtOption, 17> kQtOptions{{
    {"platform",           QtValue::Next},
    {"platformpluginpath", QtValue::Next},
    {"platformtheme",      QtValue::Next},
    {"plugin",             QtValue::Next},
    {"qwindowgeometry",    QtValue::Next},
    {"qwindowicon",        QtValue::Next},
    {"qwindowtitle",       QtValue::Next},
    {"session",            QtValue::Next},
    {"display",            QtValue::Next},
    {"geometry",           QtValue::Next},
    {"style",              QtValue::NextOrInline},
    {"stylesheet",         QtValue::NextOrInline},
    {"qmljsdebugger",      QtValue::Inline},
    {"dialogs",            QtValue::Inline},
    {"fontengine",         QtValue::Inline},
    {"reverse",            QtValue::None},
    {"widgetcount",        QtValue::None},
}};
// clang-format on

/// Takes one of Qt's options at `at` with its value: how many arguments it took, 0 when the
/// argument is none of them. Qt's are known by their whole names, with one dash or two.
Result<std::size_t> TakeQtOption(std::span<const std::string_view> arguments, std::size_t at) {
    // The argument is taken to begin with a dash and `at` to be in range; neither is checked here.
    // Two dashes are dropped if there are two, otherwise one character, so "-style=fusion" and
    // "--style=fusion" both give the name "style".
    const std::string_view argument = arguments[at];
    std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
    // Without an '=' the position is npos, and the substr below then keeps the whole name.
    // "-style=" counts as having an inline value, though an empty one.
    const std::size_t equals = name.find('=');
    const bool inlineValue = equals != std::string_view::npos;
    name = name.substr(0, equals);
    const auto option = std::find_if(kQtOptions.begin(), kQtOptions.end(),
                                     [name](const QtOption& o) { return o.name == name; });
    if (option == kQtOptions.end()) return std::size_t{0};

    // The two flags settle each case: "-style fusion" takes 2 arguments, "-style=fusion" 1 and
    // "-reverse" 1, while "-platform=xcb" and a bare "-qmljsdebugger" are usage errors.
    const bool takesInline =
        option->value == QtValue::Inline || option->value == QtValue::NextOrInline;
    const bool takesNext = option->value == QtValue::Next || option->value == QtValue::NextOrInline;
    if (inlineValue && !takesInline) {
        // The message quotes only the part before the '=', so the option is named without its
        // value.
        return Error::Usage("option " + Quoted(argument.substr(0, argument.find('='))) +
                            " doesn't allow an argument after '='");
    }
    if (!inlineValue && option->value == QtValue::Inline) {
        return Error::Usage("option " + Quoted(argument) + " requires an argument after '='");
    }
    // An inline value that is not allowed has been refused above, so one found here is complete in
    // this argument.
    if (inlineValue || !takesNext) return std::size_t{1};
    // The next argument is the value whatever it looks like: in "-platform -reverse" the second
    // word is the platform's value and not an option. Only the end of the line leaves the value
    // missing.
    if (at + 1 >= arguments.size()) {
        return Error::Usage("option " + Quoted(argument) + " requires an argument");
    }
    return std::size_t{2};
}

/// A file name an option takes: any but the empty one.
Status FileName(std::string& path, std::string_view option, std::string_view value) {
    // An empty path in the result means the option was not given, and CheckWhole relies on that,
    // so an empty name must not get through.
    if (value.empty()) return Error("empty file name in --" + std::string(option));
    path = std::string(value);
    return {};
}

/// The zoom of --zoom: a number from kMinZoom to kMaxZoom.
Status Zoom(double& zoom, std::string_view value) {
    // The number goes into a local first, so a refused value leaves the zoom as it was. "1.5"
    // passes; "0.5" is a number but out of range, and "big" is refused before the range is looked
    // at. The message spells the range out in figures and has to change along with kMinZoom and
    // kMaxZoom.
    double parsed = 0;
    if (ParseNumber(value, parsed) != NumberProblem::None || !IsZoomInRange(parsed)) {
        return Error("invalid zoom " + Quoted(value) + " in " + Echo("zoom", value) +
                     ": expected a number from 1 to 3");
    }
    zoom = parsed;
    return {};
}

/// The window program's command line: its rows, with Qt's options taken first.
class Parser {
public:
    Parser();
    // The table's handlers hold this Parser's address. A copy's handlers would still write into
    // the original, so copying is ruled out, and with it moving.
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    Result<WindowOptions> Parse(std::span<const std::string_view> arguments);
    const OptionTable& table() const { return table_; }

private:
    Status ReadClassroom(std::string_view value);
    Status ReadClassroomCode(std::string_view value);
    Status ReadClassroomMax(std::string_view value);
    Status CheckWhole();

    WindowOptions result_;
    // The code and the limit wait here until all options are read, because they may come before
    // --classroom, and ReadClassroom replaces the classroom settings as a whole.
    std::optional<std::string> classroomCode_;
    std::optional<std::size_t> classroomMax_;
    OptionTable table_;
};

// Each row gives the option's name, the name of its argument (empty for a plain switch), its help
// and the handler that stores the value. The handlers capture this and write to result_, or to the
// two values kept apart for the classroom.
Parser::Parser() {
    table_.usage = "Usage: mirl005 [OPTION]... [QT OPTION]...\n";
    table_.description =
        "Run the Mirl market simulation in its window.\n"
        "\n"
        "The window opens maximised and runs the market at up to 1200 ticks (0.001 day\n"
        "each) a second while its sixteen controls are changed by hand.\n"
        "\n";
    table_.helpColumn = 25;
    table_.sections.push_back(
        {"Options:",
         {{"scenario", "FILE",
           "open with the scenario in FILE (TOML, as mirl-sim reads it): the controls hold its "
           "[controls] texts when the window opens, its [start] values are set before the first "
           "tick, and each [[change]] comes just before its tick, shown in the control and "
           "handled as if typed there.  Its [run] and [end] are not used.",
           [this](std::string_view value) {
               // The option's name is passed again for the error message, so it has to match the
               // name that opens the row.
               return FileName(result_.scenarioPath, "scenario", value);
           },
           "file"},
          {"record", "FILE",
           "record the session in FILE as a scenario: the texts the controls hold at start, the "
           "[start] of the --scenario file, every change of a control's text as a [[change]] at "
           "the tick it comes before, and, once the window is closed, an [end] table with the "
           "ticks run and every model variable.  Each change is in the file as soon as it is "
           "made.  Reset and Open scenario in the trends window end FILE as a close does, and "
           "the recording goes on in FILE's name numbered (class.toml, class-2.toml, ...).  An "
           "existing FILE is replaced once the recording has started.  mirl-sim --scenario FILE "
           "--check-end replays it.",
           [this](std::string_view value) { return FileName(result_.recordPath, "record", value); },
           "file"},
          {"trends",
           {},
           "open the trends window, \"Mirl Trends\", beside the main window: strip charts of the "
           "gauged variables over the last 1, 5, 25 or 100 days, with Pause/Resume, Step (one "
           "tick, shown at once), the pace (a tenth, normal, ten times, as fast as possible), "
           "Open scenario, Reset (back to the start of the scenario opened last), Save picture "
           "(PNG or SVG), Export CSV and Save scenario, the opened scenario's title and "
           "description, and the recording's file and its count of changes.  F2 in the main "
           "window opens and closes it at any time.",
           [this](std::string_view) -> Status {
               // A switch has no value to look at, so the handler ignores its argument; giving the
               // switch twice has the same effect as giving it once.
               result_.trends = true;
               return {};
           }},
          {"compare", "FILE",
           "open the trends window comparing the market with the run of the scenario or "
           "recording in FILE, as its Compare with... does: that run, computed as mirl-sim "
           "computes it, is drawn pale behind each live line.",
           [this](std::string_view value) {
               return FileName(result_.comparePath, "compare", value);
           },
           "file"},
          {"zoom", "F",
           "draw the whole main window F times larger, F a number from 1 to 3: its controls, "
           "captions, gauges, numbers, status line and picture, the texts and lines drawn crisp "
           "at the larger size, with scroll bars where it does not fit.  Ctrl+Plus, Ctrl+Minus and "
           "Ctrl+0 change the zoom by quarters while the window runs, from 1 to 3; the trends "
           "window's texts follow it.  The market is the same at any zoom.",
           [this](std::string_view value) { return Zoom(result_.settings.zoom, value); }},
          {"apply-on-enter",
           {},
           "apply a number typed into a control when Enter is pressed or the control is left, "
           "not at every keystroke; the arrows and the Up and Down keys act at once.  A number "
           "waiting to be applied stands in italics on pale yellow.  A recording holds the "
           "numbers applied.  The trends window has the same choice as a checkbox.",
           [this](std::string_view) -> Status {
               result_.settings.applyOnEnter = true;
               return {};
           }},
          {"gentle",
           {},
           "wait for each tick to be due instead of polling the clock between ticks: the same "
           "1200 ticks a second for a small share of a processor, kind to a laptop's battery.  "
           "A tick that wakes late is made up by the next.  The trends window has the same "
           "choice as a checkbox.",
           [this](std::string_view) -> Status {
               result_.settings.gentle = true;
               return {};
           }},
          {"classroom",
           "[ADDRESS:]PORT",
           "let a class join from their browsers at http://ADDRESS:PORT/, each student watching "
           "the dashboard and steering the sector the role gives; prints the address to open and "
           "the join code on standard output and opens the classroom window, \"Mirl Classroom\" "
           "(F3 shows and hides it).  --classroom alone serves port " +
               std::to_string(kDefaultClassroomPort) +
               " on every IPv4 address of the machine, and PORT alone that port; 127.0.0.1:PORT "
               "serves this machine only, and PORT 0 a free port.",
           [this](std::string_view value) { return ReadClassroom(value); },
           {},
           std::to_string(kDefaultClassroomPort)},
          {"classroom-code", "DIGITS", "the join code, 6 to 32 digits, instead of six random ones",
           [this](std::string_view value) { return ReadClassroomCode(value); }},
          {"classroom-max", "N", "the most students who may join, 1 to 1000 (default 60)",
           [this](std::string_view value) { return ReadClassroomMax(value); }}}});
    table_.epilogue =
        "\n"
        "Qt's own options, such as -platform NAME, -style NAME and -display DISPLAY,\n"
        "are passed on to Qt.  \"--\" ends the options.\n"
        "\n"
        "Exit status: 0 when the window is closed; 2 on a bad command line (reported\n"
        "on standard error), or a scenario file that cannot be read, a recording that\n"
        "cannot be made or finished, or a classroom that cannot be served (reported in\n"
        "a message box).\n";
    // Called for arguments the table does not know. For an option of Qt's it keeps the indexes and
    // not the texts: "-platform xcb" at index 3 adds 3 and 4. They count from the start of the
    // arguments given to Parse. A count of 0 adds nothing and an error is passed on as it is.
    table_.foreign = [this](std::span<const std::string_view> arguments,
                            std::size_t at) -> Result<std::size_t> {
        Result<std::size_t> taken = TakeQtOption(arguments, at);
        if (taken) {
            for (std::size_t i = 0; i < *taken; ++i)
                result_.qtArguments.push_back(at + i);
        }
        return taken;
    };
}

Result<WindowOptions> Parser::Parse(std::span<const std::string_view> arguments) {
    const Result<OptionAction> action = ReadOptions(table_, arguments);
    if (!action) return action.error();
    result_.action = *action;
    // The rules across options matter only when the window will run, so a request for help is not
    // refused because, say, --classroom-max came without --classroom.
    if (*action == OptionAction::Run) {
        if (Status whole = CheckWhole(); !whole) return whole.error();
    }
    // A member is not moved on return by itself, hence the explicit move. It leaves result_ spent,
    // so Parse is not to be called twice on one Parser.
    return std::move(result_);
}

Status Parser::ReadClassroom(std::string_view value) {
    Result<ClassroomSettings> settings = ParseClassroomAddress(value);
    if (!settings) {
        // The reason comes from the address parser; this adds which option it was in and the form
        // expected.
        return Error(settings.error().what + " in " + Echo("classroom", value) +
                     ": expected [ADDRESS:]PORT, with ADDRESS an IPv4 address, an IPv6 address in "
                     "brackets or localhost, and PORT from 0 to 65535");
    }
    result_.classroom = std::move(settings).value();
    return {};
}

// The code is kept as text, so leading zeros count: 004217 stays six digits long. The limits in
// the message come from the constants.
Status Parser::ReadClassroomCode(std::string_view value) {
    if (!IsJoinCode(value)) {
        return Error("invalid join code " + Quoted(value) + " in " + Echo("classroom-code", value) +
                     ": expected " + std::to_string(kJoinCodeDigits) + " to " +
                     std::to_string(kLongestJoinCode) + " digits");
    }
    classroomCode_ = std::string(value);
    return {};
}

Status Parser::ReadClassroomMax(std::string_view value) {
    const std::optional<std::int64_t> number = ParseWhole(value);
    // The range is checked while the number is still signed; a negative one turned into
    // std::size_t first would become huge. Both 0 and text that is no whole number are refused,
    // and kLargestClassroom itself is allowed.
    if (!number || *number < 1 || *number > static_cast<std::int64_t>(kLargestClassroom)) {
        return Error("invalid number of students " + Quoted(value) + " in " +
                     Echo("classroom-max", value) + ": expected a whole number from 1 to " +
                     std::to_string(kLargestClassroom));
    }
    classroomMax_ = static_cast<std::size_t>(*number);
    return {};
}

// Runs after every option is read, so the order on the command line does not matter. With a
// classroom, a code or limit that was given overrides the one in its settings, and one not given
// leaves it alone.
Status Parser::CheckWhole() {
    if (result_.classroom) {
        if (classroomCode_) result_.classroom->code = *classroomCode_;
        if (classroomMax_) result_.classroom->mostStudents = *classroomMax_;
    } else if (classroomCode_ || classroomMax_) {
        // When both options were given without --classroom, the message names the code only.
        return Error(std::string(classroomCode_ ? "--classroom-code" : "--classroom-max") +
                     " needs --classroom");
    }
    // The comparison of the two files needs both names; with either one missing there is nothing
    // to clash.
    if (result_.scenarioPath.empty() || result_.recordPath.empty()) return {};
    // Recording over the scenario being played would lose it.
    if (SameFile(result_.scenarioPath, result_.recordPath)) {
        return Error("--scenario and --record name the same file " + Quoted(result_.recordPath));
    }
    return {};
}

} // namespace

// Each call has a Parser of its own, so nothing carries over from one command line to the next.
Result<WindowOptions> ParseWindowOptions(std::span<const std::string_view> arguments) {
    return Parser{}.Parse(arguments);
}

std::string WindowHelpText() {
    // The temporary Parser lives until the end of the full expression, so the table it refers to
    // is still there while the text is made. The text has to be returned by value for the same
    // reason.
    return OptionHelp(Parser{}.table());
}

std::string WindowCompletionText() {
    // Made from the same rows as the parsing and the help, so a new row in the constructor appears
    // here without any change.
    return OptionCompletions(Parser{}.table());
}

std::string WindowVersionText() {
    return "mirl005 (Mirl) " MIRL_VERSION "\n";
}

} // namespace mirl
