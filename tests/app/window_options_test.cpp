// The window program's command line: its own options, Qt's passed on with their values, and one
// clear line for anything it refuses.
#include "mirl/app/window_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace mirl {
namespace {

WindowOptions Parse(const std::vector<std::string_view>& arguments) {
    Result<WindowOptions> read = ParseWindowOptions(arguments);
    if (!read) {
        ADD_FAILURE() << testing::PrintToString(arguments) << " refused: " << read.error().Text();
        return {};
    }
    return std::move(read).value();
}

TEST(WindowOptionsTest, TheProgramsOptionsAndQtsAreTakenApart) {
    using Indices = std::vector<std::size_t>;
    const struct {
        std::vector<std::string_view> arguments;
        OptionAction action;
        std::string scenario;
        std::string record;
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

TEST(WindowOptionsTest, ACommandLineItCannotUseIsRefusedWithOneLine) {
    const struct {
        std::vector<std::string_view> arguments;
        std::string message;
        bool usage; ///< the command line is malformed: the hint to --help follows
    } cases[] = {
        {{"--trace"}, "unrecognized option '--trace'", true},
        {{"-scenario", "a"}, "unrecognized option '-scenario'", true},
        {{"--scenario"}, "option '--scenario' requires an argument", true},
        {{"--record="}, "empty file name in --record", false},
        {{"--help=yes"}, "option '--help' doesn't allow an argument", true},
        {{"session.toml"}, "unexpected argument 'session.toml'", true},
        {{"-"}, "unexpected argument '-'", true},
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
    for (const auto& c : cases) {
        const std::string shown = ::testing::PrintToString(c.arguments);
        const Result<WindowOptions> read = ParseWindowOptions(c.arguments);
        ASSERT_FALSE(read) << shown << " was taken";
        EXPECT_EQ(read.error().Text(), c.message) << shown;
        EXPECT_EQ(read.error().usage, c.usage) << shown;
    }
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
    const std::vector<std::string_view> valued{"--trends=yes"};
    EXPECT_FALSE(ParseWindowOptions(valued));
}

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
    const std::vector<std::string_view> empty{"--compare="};
    const Result<WindowOptions> refused = ParseWindowOptions(empty);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Text(), "empty file name in --compare");
}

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
        EXPECT_EQ(settings.zoom, c.zoom) << shown;
        EXPECT_EQ(settings.applyOnEnter, c.applyOnEnter) << shown;
        EXPECT_EQ(settings.gentle, c.gentle) << shown;
    }
}

TEST(WindowOptionsTest, AZoomOutsideOneToThreeIsRefused) {
    const struct {
        std::vector<std::string_view> arguments;
        std::string message;
        bool usage;
    } cases[] = {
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
    for (const auto& c : cases) {
        const std::string shown = ::testing::PrintToString(c.arguments);
        const Result<WindowOptions> read = ParseWindowOptions(c.arguments);
        ASSERT_FALSE(read) << shown << " was taken";
        EXPECT_EQ(read.error().Text(), c.message) << shown;
        EXPECT_EQ(read.error().usage, c.usage) << shown;
    }
}

TEST(WindowOptionsTest, TheHelpNamesEveryOptionAndTheVersionTheProgram) {
    const std::string help = WindowHelpText();
    for (const char* option :
         {"--scenario=FILE", "--record=FILE", "--trends", "--compare=FILE", "F2", "--zoom=F",
          "Ctrl+Plus", "--apply-on-enter", "--gentle", "--help", "--version", "-platform"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    for (std::size_t start = 0, end = 0; start < help.size(); start = end + 1) {
        end = help.find('\n', start);
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
    EXPECT_TRUE(WindowVersionText().starts_with("mirl005 (Mirl) "));
}

} // namespace
} // namespace mirl
