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

TEST(Mirl005ProcessTest, ABadCommandLineGetsOneLineAndStatus2) {
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--bogus"}, "mirl005: unrecognized option '--bogus' (see mirl005 --help)\n"},
        {{"--record"}, "mirl005: option '--record' requires an argument (see mirl005 --help)\n"},
        {{"--\x1b[2J\n"}, "mirl005: unrecognized option '--\\x1b[2J\\n' (see mirl005 --help)\n"},
    };
    for (const auto& c : cases) {
        const test::ProcessResult result = test::RunProcess(MIRL005_PATH, c.arguments, kNoDisplay);
        EXPECT_EQ(result.exitCode, kWindowFailureStatus) << c.err;
        EXPECT_EQ(result.out, "") << c.err;
        EXPECT_EQ(result.err, c.err);
    }
}

} // namespace
} // namespace mirl
