// The window program's command line: its own options, Qt's passed on with their values, and one
// clear line for anything it refuses.
#include "mirl/app/window_options.hpp"

#include <QHostAddress>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace mirl {
namespace {

// Table-driven tests that hand argument lists, without a program name, to ParseWindowOptions and
// compare what comes back. Accepted lines go through Parse, which unwraps the result so that a
// test can compare its fields; most refused ones go through ExpectRefused, which compares the
// exact message and the usage flag. The tests share no state, and the rows of a table are
// independent of each other. Failure messages carry the printed argument list, because a table's
// rows share the same source lines. The last test reads the help and version texts instead of
// parsing anything.
WindowOptions Parse(const std::vector<std::string_view>& arguments) {
    Result<WindowOptions> read = ParseWindowOptions(arguments);
    if (!read) {
        // ADD_FAILURE marks the test failed without leaving it, which also lets it stand in a
        // function that returns a value. The caller then compares default options, so a refused
        // row may report further mismatches, and the loop still reaches the rows after it.
        ADD_FAILURE() << testing::PrintToString(arguments) << " refused: " << read.error().Text();
        return {};
    }
    return std::move(read).value();
}

/// A command line the window refuses, and the one line it says.
struct Refusal {
    std::vector<std::string_view> arguments;
    std::string message;
    // Rows that leave this out expect false, as the classroom refusals do: the line is well formed
    // there, but a value in it cannot be used.
    bool usage = false; ///< the command line is malformed: the hint to --help follows
};

void ExpectRefused(const Refusal& refusal) {
    const std::string shown = ::testing::PrintToString(refusal.arguments);
    const Result<WindowOptions> read = ParseWindowOptions(refusal.arguments);
    // ASSERT leaves only this helper, so error() is not asked of a result that holds options, and
    // the caller's loop goes on with its next refusal.
    ASSERT_FALSE(read) << shown << " was taken";
    EXPECT_EQ(read.error().Text(), refusal.message) << shown;
    EXPECT_EQ(read.error().usage, refusal.usage) << shown;
}

// The rows also fix how names and repeats are read. A prefix such as --rec or --sc stands for the
// full name, and the last of two --record values wins. Reading stops at --help, so the unknown
// --bogus after it is not refused, while a --record given before --vers is still kept.
TEST(WindowOptionsTest, TheProgramsOptionsAndQtsAreTakenApart) {
    using Indices = std::vector<std::size_t>;
    const struct {
        std::vector<std::string_view> arguments;
        OptionAction action;
        std::string scenario;
        std::string record;
        // Positions in `arguments`, counted from 0, of what belongs to Qt, values included. In
        // "-platform offscreen --record r -reverse" Qt gets 0, 1 and 4, since 2 and 3 are the
        // window's own. A closing "--" is not listed.
        Indices qt;
    } cases[] = {
        {{}, OptionAction::Run, "", "", {}},
        {{"--scenario", "a.toml"}, OptionAction::Run, "a.toml", "", {}},
        {{"--scenario=a.toml", "--record=b.toml"}, OptionAction::Run, "a.toml", "b.toml", {}},
        {{"--rec", "b.toml", "--sc=a.toml"}, OptionAction::Run, "a.toml", "b.toml", {}},
        {{"--record", "-"}, OptionAction::Run, "", "-", {}},
        {{"--record", "x", "--record", "y"}, OptionAction::Run, "", "y", {}},
        {{"-platform", "offscreen", "--record", "r", "-reverse"},
         OptionAction::Run,
         "",
         "r",
         Indices{0, 1, 4}},
        {{"--platform", "xcb", "-style=fusion", "-style", "fusion", "-qmljsdebugger=port:1"},
         OptionAction::Run,
         "",
         "",
         Indices{0, 1, 2, 3, 4, 5}},
        {{"-display", ":1", "-geometry", "100x100+0+0", "-widgetcount"},
         OptionAction::Run,
         "",
         "",
         Indices{0, 1, 2, 3, 4}},
        {{"--help", "--bogus"}, OptionAction::ShowHelp, "", "", {}},
        {{"--record", "r", "--vers"}, OptionAction::ShowVersion, "", "r", {}},
        {{"-platform", "offscreen", "--trends", "--"}, OptionAction::Run, "", "", Indices{0, 1}},
        {{"--list-completions"}, OptionAction::ShowCompletions, "", "", {}},
    };
    for (const auto& c : cases) {
        const std::string shown = ::testing::PrintToString(c.arguments);
        const WindowOptions options = Parse(c.arguments);
        EXPECT_EQ(options.action, c.action) << shown;
        EXPECT_EQ(options.scenarioPath, c.scenario) << shown;
        EXPECT_EQ(options.recordPath, c.record) << shown;
        EXPECT_EQ(options.qtArguments, c.qt) << shown;
    }
}

// The flag separates two kinds of refusal: true where the line's form is wrong, false where the
// form is right but a file name is not usable. A lone "-" is a file name after --record, yet it is
// not taken as the value of --classroom and so is left over as an unexpected argument. "/" and
// "/." are refused as one file although their spellings differ, so comparing the two texts would
// not be enough; the message quotes the --record spelling.
TEST(WindowOptionsTest, ACommandLineItCannotUseIsRefusedWithOneLine) {
    const Refusal refusals[] = {
        {{"--trace"}, "unrecognized option '--trace'", true},
        {{"-scenario", "a"}, "unrecognized option '-scenario'", true},
        {{"--scenario"}, "option '--scenario' requires an argument", true},
        {{"--record="}, "empty file name in --record", false},
        {{"--help=yes"}, "option '--help' doesn't allow an argument", true},
        {{"session.toml"}, "unexpected argument 'session.toml'", true},
        {{"-"}, "unexpected argument '-'", true},
        {{"--classroom", "-"}, "unexpected argument '-'", true},
        {{"-platform"}, "option '-platform' requires an argument", true},
        {{"-platform=xcb"}, "option '-platform' doesn't allow an argument after '='", true},
        {{"-qmljsdebugger"}, "option '-qmljsdebugger' requires an argument after '='", true},
        // "--" ends the options, Qt's too; the window takes no other argument.
        {{"--", "--trends"}, "unexpected argument '--trends'", true},
        {{"--record", "r", "--", "-platform", "xcb"}, "unexpected argument '-platform'", true},
        {{"--scenario", "a.toml", "--record", "a.toml"},
         "--scenario and --record name the same file 'a.toml'",
         false},
        {{"--scenario", "/", "--record", "/."},
         "--scenario and --record name the same file '/.'",
         false},
    };
    for (const Refusal& refusal : refusals)
        ExpectRefused(refusal);
}

TEST(WindowOptionsTest, TrendsOpensTheTrendsWindowAndTakesNoValue) {
    const struct {
        std::vector<std::string_view> arguments;
        bool trends;
    } cases[] = {
        {{}, false},
        {{"--trends"}, true},
        {{"--tr", "--record", "r"}, true},
        {{"--record", "r"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.arguments).trends, c.trends) << ::testing::PrintToString(c.arguments);
    }
    // An option without a value must refuse one attached with "=", not ignore it. Only the refusal
    // is checked here, not its text.
    const std::vector<std::string_view> valued{"--trends=yes"};
    EXPECT_FALSE(ParseWindowOptions(valued));
}

// An empty comparePath is what a line without --compare gives. As with --record, the last value
// given wins.
TEST(WindowOptionsTest, CompareNamesTheFileToCompareWith) {
    const struct {
        std::vector<std::string_view> arguments;
        std::string compare;
    } cases[] = {
        {{}, ""},
        {{"--compare", "base.toml"}, "base.toml"},
        {{"--comp=base.toml", "--trends"}, "base.toml"},
        {{"--compare", "a.toml", "--compare", "b.toml"}, "b.toml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.arguments).comparePath, c.compare)
            << ::testing::PrintToString(c.arguments);
    }
    // If this were accepted, the result would look just like a line without the option, so an
    // empty name has to be an error.
    const std::vector<std::string_view> empty{"--compare="};
    const Result<WindowOptions> refused = ParseWindowOptions(empty);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Text(), "empty file name in --compare");
}

// Each setting starts from its default of 1.0, false and false, and a row changes just the ones it
// names. A leading plus sign is accepted in a zoom, and prefixes work here too: --zo, --app and
// --gen.
TEST(WindowOptionsTest, ZoomApplyOnEnterAndGentleFillTheWindowsSettings) {
    const struct {
        std::vector<std::string_view> arguments;
        double zoom;
        bool applyOnEnter;
        bool gentle;
    } cases[] = {
        {{}, 1.0, false, false},
        {{"--zoom", "2"}, 2.0, false, false},
        {{"--zoom=1.25"}, 1.25, false, false},
        {{"--zo=3", "--gentle"}, 3.0, false, true},
        {{"--zoom", "+1"}, 1.0, false, false},
        {{"--zoom=2.2", "--zoom=1.5"}, 1.5, false, false},
        {{"--apply-on-enter"}, 1.0, true, false},
        {{"--app", "--gen", "--trends"}, 1.0, true, true},
    };
    for (const auto& c : cases) {
        const WindowSettings settings = Parse(c.arguments).settings;
        const std::string shown = ::testing::PrintToString(c.arguments);
        // Exact comparison of doubles works because the expected values, 1, 1.25, 1.5, 2 and 3,
        // have exact binary forms. The 2.2 in the table has none, but it is replaced by the later
        // 1.5.
        EXPECT_EQ(settings.zoom, c.zoom) << shown;
        EXPECT_EQ(settings.applyOnEnter, c.applyOnEnter) << shown;
        EXPECT_EQ(settings.gentle, c.gentle) << shown;
    }
}

// Both bounds belong to the range: 1 and 3 are taken in the test above, 0.5 and 3.01 are refused
// here. "nan" needs its own row because comparisons with it are false, so a check for "below 1 or
// above 3" alone would let it pass. The message writes the option and value with a space even when
// they were joined by "=", hence "--zoom :" for an empty value.
TEST(WindowOptionsTest, AZoomOutsideOneToThreeIsRefused) {
    const Refusal refusals[] = {
        {{"--zoom", "0.5"},
         "invalid zoom '0.5' in --zoom 0.5: expected a number from 1 to 3",
         false},
        {{"--zoom=3.01"},
         "invalid zoom '3.01' in --zoom 3.01: expected a number from 1 to 3",
         false},
        {{"--zoom=two"}, "invalid zoom 'two' in --zoom two: expected a number from 1 to 3", false},
        {{"--zoom=nan"}, "invalid zoom 'nan' in --zoom nan: expected a number from 1 to 3", false},
        {{"--zoom="}, "invalid zoom '' in --zoom : expected a number from 1 to 3", false},
        {{"--zoom"}, "option '--zoom' requires an argument", true},
        {{"--gentle=yes"}, "option '--gentle' doesn't allow an argument", true},
        {{"--apply-on-enter=1"}, "option '--apply-on-enter' doesn't allow an argument", true},
    };
    for (const Refusal& refusal : refusals)
        ExpectRefused(refusal);
}

TEST(WindowOptionsTest, TheClassroomIsWhereItsOptionsSay) {
    const struct {
        std::vector<std::string_view> arguments;
        const char* address; ///< nullptr: no classroom
        int port;
        // Empty when no --classroom-code is given. Kept as text, so the leading zeros of "000000"
        // survive.
        std::string code;
        std::size_t most;
    } cases[] = {
        {{}, nullptr, 0, "", 0},
        // Alone: port 8050 on every IPv4 address; a value attached or after a space.
        {{"--classroom"}, "0.0.0.0", 8050, "", 60},
        {{"--classroom", "--trends"}, "0.0.0.0", 8050, "", 60},
        {{"--classroom", "-platform", "offscreen"}, "0.0.0.0", 8050, "", 60},
        {{"--classroom", "--classroom-code", "123456"}, "0.0.0.0", 8050, "123456", 60},
        {{"--classroom", "--"}, "0.0.0.0", 8050, "", 60},
        {{"--classroom", "8765"}, "0.0.0.0", 8765, "", 60},
        {{"--classroom=8765"}, "0.0.0.0", 8765, "", 60},
        {{"--classroom=127.0.0.1:0"}, "127.0.0.1", 0, "", 60},
        {{"--classroom", "[::1]:80", "--classroom-code", "20240917"}, "::1", 80, "20240917", 60},
        // The classroom's own options may come first, and the whole name wins over a prefix.
        {{"--classroom-max=120", "--classroom-c", "000000", "--classroom", "localhost:9"},
         "127.0.0.1",
         9,
         "000000",
         120},
        {{"--classroom", "1", "--classroom-max", "1000"}, "0.0.0.0", 1, "", 1000},
    };
    for (const auto& c : cases) {
        const std::string shown = ::testing::PrintToString(c.arguments);
        const WindowOptions options = Parse(c.arguments);
        // An ASSERT, since a missing classroom must not be dereferenced below; a mismatch ends the
        // whole test, not just this row.
        ASSERT_EQ(options.classroom.has_value(), c.address != nullptr) << shown;
        if (!options.classroom) continue;
        // Compared as addresses, not as text, so the way an address is written does not matter.
        EXPECT_EQ(options.classroom->address, QHostAddress(QString::fromLatin1(c.address)))
            << shown;
        EXPECT_EQ(options.classroom->port, c.port) << shown;
        EXPECT_EQ(options.classroom->code, c.code) << shown;
        EXPECT_EQ(options.classroom->mostStudents, c.most) << shown;
    }
}

// A value without a colon is all port, which is why "session.toml" is called an invalid port,
// while "example.org:80" fails on its address. The limits are tried from just outside: five digits
// for a code of 6 to 32, and 0 and 1001 for 1 to 1000 students. The code and the number of
// students are refused when --classroom is absent.
TEST(WindowOptionsTest, AClassroomItCannotServeIsRefusedWithOneLine) {
    const Refusal refusals[] = {
        {{"--classroom", "example.org:80"},
         "invalid address 'example.org' in --classroom example.org:80: expected [ADDRESS:]PORT, "
         "with ADDRESS an IPv4 address, an IPv6 address in brackets or localhost, and PORT from 0 "
         "to 65535"},
        {{"--classroom=70000"},
         "invalid port '70000' in --classroom 70000: expected [ADDRESS:]PORT, with ADDRESS an "
         "IPv4 address, an IPv6 address in brackets or localhost, and PORT from 0 to 65535"},
        // An empty value given is not the value left out; a word after it is its value.
        {{"--classroom="},
         "invalid port '' in --classroom : expected [ADDRESS:]PORT, with ADDRESS an IPv4 "
         "address, an IPv6 address in brackets or localhost, and PORT from 0 to 65535"},
        {{"--classroom", "session.toml"},
         "invalid port 'session.toml' in --classroom session.toml: expected [ADDRESS:]PORT, with "
         "ADDRESS an IPv4 address, an IPv6 address in brackets or localhost, and PORT from 0 to "
         "65535"},
        {{"--classroom", "80", "--classroom-code", "12345"},
         "invalid join code '12345' in --classroom-code 12345: expected 6 to 32 digits"},
        {{"--classroom", "80", "--classroom-code", "12345a"},
         "invalid join code '12345a' in --classroom-code 12345a: expected 6 to 32 digits"},
        {{"--classroom", "80", "--classroom-max", "0"},
         "invalid number of students '0' in --classroom-max 0: expected a whole number from 1 "
         "to 1000"},
        {{"--classroom", "80", "--classroom-max", "1001"},
         "invalid number of students '1001' in --classroom-max 1001: expected a whole number "
         "from 1 to 1000"},
        {{"--classroom-code", "123456"}, "--classroom-code needs --classroom"},
        {{"--classroom-max", "30", "--trends"}, "--classroom-max needs --classroom"},
    };
    for (const Refusal& refusal : refusals)
        ExpectRefused(refusal);
    // "--class" begins --classroom, --classroom-code and --classroom-max and is none of them in
    // full, so no single option can be chosen. The full name --classroom is a prefix of the other
    // two as well, but an exact match settles it.
    const std::vector<std::string_view> ambiguous{"--class", "80"};
    const Result<WindowOptions> read = ParseWindowOptions(ambiguous);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().usage);
}

TEST(WindowOptionsTest, TheHelpNamesEveryOptionAndTheVersionTheProgram) {
    const std::string help = WindowHelpText();
    // These are plain substring searches over the whole text, so they show that a name appears,
    // not where or how it is explained.
    for (const char* option : {"--scenario=FILE", "--record=FILE", "--trends", "--compare=FILE",
                               "F2", "--zoom=F", "Ctrl+Plus", "--apply-on-enter", "--gentle",
                               "--classroom[=[ADDRESS:]PORT]", "--classroom-code=DIGITS",
                               "--classroom-max=N", "F3", "--help", "--version", "-platform"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The default of --classroom, said in words, however the lines wrap.
    std::string words;
    // Folds each run of spaces and newlines into one space and drops those at the start, so
    // "alone", a line break, an indent and "serves" become "alone serves". The sentence searched
    // for below is then found wherever the help breaks its lines.
    for (const char c : help) {
        if (c != ' ' && c != '\n') {
            words += c;
        } else if (!words.empty() && words.back() != ' ') {
            words += ' ';
        }
    }
    EXPECT_NE(words.find("--classroom alone serves port 8050 on every IPv4 address"),
              std::string::npos)
        << help;
    for (std::size_t start = 0, end = 0; start < help.size(); start = end + 1) {
        end = help.find('\n', start);
        // `end` is the position of the newline, so the difference is the line's length without it:
        // 79 passes and 80 fails. It counts bytes, so a character outside ASCII would count more
        // than once in UTF-8.
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
    // Only the beginning is fixed; what follows the space may change without touching this test.
    EXPECT_TRUE(WindowVersionText().starts_with("mirl005 (Mirl) "));
}

} // namespace
} // namespace mirl
