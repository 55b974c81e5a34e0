// The built mirl005 run as a separate process with no display at all: --help and --version answer
// before anything of the window starts, and a command line it cannot use gets one escaped line on
// standard error and status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirl/app/window_options.hpp"
#include "mirl/app/window_program.hpp"
#include "process_runner.hpp"

namespace mirl {
namespace {

/// No display of any kind: a program that started Qt's window system would fail.
const test::EnvironmentChanges kNoDisplay{
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", "xcb"}};

TEST(Mirl005ProcessTest, HelpAndVersionNeedNoDisplay) {
    const struct {
        const char* option;
        std::string out;
    } cases[] = {{"--help", WindowHelpText()}, {"--version", WindowVersionText()}};
    for (const auto& c : cases) {
        const test::ProcessResult result = test::RunProcess(MIRL005_PATH, {c.option}, kNoDisplay);
        EXPECT_EQ(result.exitCode, 0) << c.option;
        EXPECT_EQ(result.out, c.out) << c.option;
        EXPECT_EQ(result.err, "") << c.option;
    }
}

/// `prefix` and then `count` times `c`.
std::string Long(std::string_view prefix, std::size_t count, char c) {
    std::string text(prefix);
    text.append(count, c);
    return text;
}

/// `count` bytes 0x80 as a message shows them.
std::string StrayBytesShown(int count) {
    std::string shown;
    for (int i = 0; i < count; ++i)
        shown += "\\x80";
    return shown;
}

TEST(Mirl005ProcessTest, ABadCommandLineGetsOneLineAndStatus2) {
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--bogus"}, "mirl005: unrecognized option '--bogus' (see mirl005 --help)\n"},
        {{"--record"}, "mirl005: option '--record' requires an argument (see mirl005 --help)\n"},
        {{"--\x1b[2J\n"}, "mirl005: unrecognized option '--\\x1b[2J\\n' (see mirl005 --help)\n"},
        // Cut after 60 characters as they are shown, as mirl-sim cuts them.
        {{Long("--", 100'000, 'x')},
         "mirl005: unrecognized option '--" + std::string(58, 'x') + "...' (see mirl005 --help)\n"},
        {{Long("--", 100'000, '\x80')},
         "mirl005: unrecognized option '--" + StrayBytesShown(14) + "...' (see mirl005 --help)\n"},
        {{Long("-", 100'000, 'y')},
         "mirl005: unrecognized option '-" + std::string(59, 'y') + "...' (see mirl005 --help)\n"},
        {{"--scenario", "a.toml", std::string(100'000, 'z')},
         "mirl005: unexpected argument '" + std::string(60, 'z') + "...' (see mirl005 --help)\n"},
    };
    for (const auto& c : cases) {
        const test::ProcessResult result = test::RunProcess(MIRL005_PATH, c.arguments, kNoDisplay);
        SCOPED_TRACE(c.err.substr(0, 40));
        EXPECT_EQ(result.exitCode, kWindowFailureStatus) << c.err;
        EXPECT_EQ(result.out, "") << c.err;
        EXPECT_EQ(result.err, c.err);
    }
}

} // namespace
} // namespace mirl
