#include "mirl/app/window_options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "mirl/base/file_replacement.hpp"

#include "mirl/base/text.hpp"
#include "mirl/classroom/secret.hpp"

#ifndef MIRL_VERSION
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

class Parser {
public:
    WindowOptions Parse(std::span<const std::string_view> arguments);

private:
    using Handler = void (Parser::*)(std::string_view value);
    struct Option {
        std::string_view name;
        bool takesValue;
        Handler handler;
    };
    static const std::array<Option, 8> kOptions;

    void OnScenario(std::string_view value);
    void OnRecord(std::string_view value);
    void OnTrends(std::string_view value);
    void OnClassroom(std::string_view value);
    void OnClassroomCode(std::string_view value);
    void OnClassroomMax(std::string_view value);
    void OnHelp(std::string_view value);
    void OnVersion(std::string_view value);

    /// The program's option a name (or unambiguous prefix of one) stands for.
    const Option& Lookup(std::string_view name, std::string_view argument) const;
    /// Takes one of Qt's options at `i` and its value; false when the argument is none of them.
    bool TakeQtOption(std::span<const std::string_view> arguments, std::size_t& i);
    void CheckWhole();

    WindowOptions result_;
    std::optional<std::string> classroomCode_;
    std::optional<std::size_t> classroomMax_;
};

// clang-format off
const std::array<Parser::Option, 8> Parser::kOptions{{
    {"scenario",       true,  &Parser::OnScenario},
    {"record",         true,  &Parser::OnRecord},
    {"trends",         false, &Parser::OnTrends},
    {"classroom",      true,  &Parser::OnClassroom},
    {"classroom-code", true,  &Parser::OnClassroomCode},
    {"classroom-max",  true,  &Parser::OnClassroomMax},
    {"help",     false, &Parser::OnHelp},
    {"version",  false, &Parser::OnVersion},
}};
// clang-format on

WindowOptions Parser::Parse(std::span<const std::string_view> arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument.size() < 2 || argument.front() != '-') {
            throw WindowOptionError("unexpected argument " + Quoted(argument));
        }
        if (TakeQtOption(arguments, i)) continue;
        if (argument[1] != '-') throw WindowOptionError("unrecognized option " + Quoted(argument));

        std::string_view name = argument.substr(2);
        std::optional<std::string_view> inlineValue;
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const Option& option = Lookup(name, argument);
        std::string_view value;
        if (option.takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                throw WindowOptionError("option '--" + std::string(option.name) +
                                        "' requires an argument");
            }
        } else if (inlineValue) {
            throw WindowOptionError("option '--" + std::string(option.name) +
                                    "' doesn't allow an argument");
        }
        (this->*option.handler)(value);
        if (result_.action != WindowAction::Run) return std::move(result_);
    }
    CheckWhole();
    return std::move(result_);
}

bool Parser::TakeQtOption(std::span<const std::string_view> arguments, std::size_t& i) {
    const std::string_view argument = arguments[i];
    std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
    const std::size_t equals = name.find('=');
    const bool inlineValue = equals != std::string_view::npos;
    name = name.substr(0, equals);
    const auto option = std::find_if(kQtOptions.begin(), kQtOptions.end(),
                                     [name](const QtOption& o) { return o.name == name; });
    if (option == kQtOptions.end()) return false;

    const bool takesInline =
        option->value == QtValue::Inline || option->value == QtValue::NextOrInline;
    const bool takesNext = option->value == QtValue::Next || option->value == QtValue::NextOrInline;
    if (inlineValue && !takesInline) {
        throw WindowOptionError("option " + Quoted(argument.substr(0, argument.find('='))) +
                                " doesn't allow an argument after '='");
    }
    if (!inlineValue && option->value == QtValue::Inline) {
        throw WindowOptionError("option " + Quoted(argument) + " requires an argument after '='");
    }
    result_.qtArguments.push_back(i);
    if (!inlineValue && takesNext) {
        if (i + 1 >= arguments.size()) {
            throw WindowOptionError("option " + Quoted(argument) + " requires an argument");
        }
        result_.qtArguments.push_back(++i);
    }
    return true;
}

const Parser::Option& Parser::Lookup(std::string_view name, std::string_view argument) const {
    std::vector<const Option*> candidates;
    for (const Option& option : kOptions) {
        if (option.name == name) return option;
        if (!name.empty() && option.name.starts_with(name)) candidates.push_back(&option);
    }
    if (candidates.size() == 1) return *candidates.front();
    if (candidates.empty()) throw WindowOptionError("unrecognized option " + Quoted(argument));
    std::string message = "option " + Quoted(argument) + " is ambiguous; possibilities:";
    for (const Option* option : candidates) {
        message += " '--" + std::string(option->name) + "'";
    }
    throw WindowOptionError(message);
}

void Parser::CheckWhole() {
    if (result_.classroom) {
        if (classroomCode_) result_.classroom->code = *classroomCode_;
        if (classroomMax_) result_.classroom->mostStudents = *classroomMax_;
    } else if (classroomCode_ || classroomMax_) {
        throw WindowOptionError(
            std::string(classroomCode_ ? "--classroom-code" : "--classroom-max") +
            " needs --classroom");
    }
    if (result_.scenarioPath.empty() || result_.recordPath.empty()) return;
    // Recording over the scenario being played would lose it.
    if (SameFile(result_.scenarioPath, result_.recordPath)) {
        throw WindowOptionError("--scenario and --record name the same file " +
                                Quoted(result_.recordPath));
    }
}

void Parser::OnScenario(std::string_view value) {
    if (value.empty()) throw WindowOptionError("empty file name in --scenario");
    result_.scenarioPath = std::string(value);
}

void Parser::OnRecord(std::string_view value) {
    if (value.empty()) throw WindowOptionError("empty file name in --record");
    result_.recordPath = std::string(value);
}

void Parser::OnTrends(std::string_view) {
    result_.trends = true;
}

void Parser::OnClassroom(std::string_view value) {
    std::string error;
    std::optional<ClassroomSettings> settings = ParseClassroomAddress(value, error);
    if (!settings) throw WindowOptionError(error + " in --classroom");
    result_.classroom = std::move(settings);
}

void Parser::OnClassroomCode(std::string_view value) {
    if (!IsJoinCode(value)) {
        throw WindowOptionError("--classroom-code " + Quoted(value) + " is not " +
                                std::to_string(kJoinCodeDigits) + " to " +
                                std::to_string(kLongestJoinCode) + " digits");
    }
    classroomCode_ = std::string(value);
}

void Parser::OnClassroomMax(std::string_view value) {
    std::size_t number = 0;
    const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
        number < 1 || number > kLargestClassroom) {
        throw WindowOptionError("--classroom-max " + Quoted(value) + " is no number from 1 to " +
                                std::to_string(kLargestClassroom));
    }
    classroomMax_ = number;
}

void Parser::OnHelp(std::string_view) {
    result_.action = WindowAction::ShowHelp;
}

void Parser::OnVersion(std::string_view) {
    result_.action = WindowAction::ShowVersion;
}

} // namespace

WindowOptions ParseWindowOptions(std::span<const std::string_view> arguments) {
    return Parser{}.Parse(arguments);
}

std::string WindowHelpText() {
    return R"(Usage: mirl005 [OPTION]... [QT OPTION]...
Run the Mirl market simulation in its window.

The window opens maximised and runs the market at up to 1200 ticks (0.001 day
each) a second while its sixteen controls are changed by hand.

Options:
      --scenario=FILE  open with the scenario in FILE (TOML, as mirl-sim
                         reads it): the controls hold its [controls] texts
                         when the window opens, its [start] values are set
                         before the first tick, and each [[change]] comes
                         just before its tick, shown in the control and
                         handled as if typed there.  Its [run] and [end]
                         are not used.
      --record=FILE    record the session in FILE as a scenario: the texts
                         the controls hold at start, the [start] of the
                         --scenario file, every change of a control's text
                         as a [[change]] at the tick it comes before, and,
                         once the window is closed, an [end] table with the
                         ticks run and every model variable.  Each change
                         is in the file as soon as it is made.  An existing
                         FILE is replaced once the recording has started.
                         mirl-sim --scenario FILE --check-end replays it.
      --trends         open the trends window, "Mirl Trends", beside the main
                         window: strip charts of the gauged variables over
                         the last 1, 5, 25 or 100 days, with Pause/Resume,
                         Step (one tick), the pace (a tenth, normal, ten
                         times, as fast as possible), Save picture (PNG or
                         SVG), Export CSV and Save scenario.  F2 in the
                         main window opens and closes it at any time.
      --classroom=ADDRESS:PORT
                       let a class join from their browsers at
                         http://ADDRESS:PORT/ (or PORT alone), each student
                         watching the dashboard and steering the sector
                         the role gives;
                         prints the address and the join code on standard
                         output and opens the classroom window (F3 shows
                         and hides it).  With PORT alone every IPv4
                         address of the machine is served; 127.0.0.1:PORT
                         serves this machine only, PORT 0 a free port.
      --classroom-code=DIGITS
                       the join code (6 to 32 digits) instead of six random
                         ones
      --classroom-max=N
                       the most students who may join (1 to 1000; 60)
      --help           display this help and exit
      --version        output version information and exit

Qt's own options, such as -platform NAME, -style NAME and -display DISPLAY,
are passed on to Qt.

Exit status: 0 when the window is closed; 2 on a bad command line (reported
on standard error), or a scenario file that cannot be read or a recording
that cannot be made or finished (reported in a message box).
)";
}

std::string WindowVersionText() {
    return "mirl005 (Mirl) " MIRL_VERSION "\n";
}

} // namespace mirl
