// Every way a mirl-sim command can fail ends the same: one line on standard error, the hint to
// --help once after a usage error, exit status 2; running out of memory too, here made to happen
// by a limit on the address space while a large scenario file is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirl/scenario/scenario.hpp"
#include "mirl_sim_process.hpp"
#include "process_runner.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::Lines;
using test::ProcessResult;
using test::RunProcess;
using test::Sim;
using test::TemporaryDirectory;
using test::WriteFile;

const std::string kTry = "Try 'mirl-sim --help' for more information.";

TEST(GuardedCommandTest, AFailureIsOneLineAndAUsageErrorAddsOneHint) {
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> err;
    } cases[] = {
        {{"--bogus"}, {"mirl-sim: unrecognized option '--bogus'", kTry}},
        {{"sweep", "--bogus"},
         {"mirl-sim: unrecognized option '--bogus'",
          "Try 'mirl-sim sweep --help' for more information."}},
        {{"sweep", "--vary", "P=1,2"},
         {"mirl-sim: nothing to measure: name at least one KIND:VAR with --measure",
          "Try 'mirl-sim sweep --help' for more information."}},
        {{"--ticks"}, {"mirl-sim: option '--ticks' requires an argument", kTry}},
        {{"--scenario", "/nonexistent/a.toml"},
         {"mirl-sim: /nonexistent/a.toml: cannot read: No such file or directory"}},
        {{"sweep", "--scenario", "/nonexistent/a.toml", "--vary", "SgainVm=1:2:1", "--measure",
          "final:Vm"},
         {"mirl-sim: /nonexistent/a.toml: cannot read: No such file or directory"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ProcessResult result = Sim(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(Lines(result.err), c.err);
    }
}

TEST(GuardedCommandTest, RunningOutOfMemoryIsOneLineAndStatus2) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#else
    // The most changes a scenario holds: the parser needs some 100 MB for them.
    std::string text;
    for (std::size_t tick = 1; tick <= kMostChanges; ++tick) {
        text += "[[change]]\ntick = " + std::to_string(tick) +
                "\ncontrol = \"SrefRw\"\ntext = \"2000\"\n";
    }
    text += "[run]\nticks = 1\n";
    TemporaryDirectory directory;
    const std::string file = directory.File("large.toml");
    WriteFile(file, text);
    for (const auto& command :
         {std::vector<std::string>{"--scenario", file},
          std::vector<std::string>{"sweep", "--scenario", file, "--vary", "SgainVm=1:2:1",
                                   "--measure", "final:Vm"}}) {
        SCOPED_TRACE(command.front());
        // Address space from what the program's libraries need to load to what the file needs
        // to be read: the first limit that lets the program start must fail it for memory.
        bool outOfMemory = false;
        for (int megabytes = 32; megabytes <= 1024 && !outOfMemory; megabytes += 16) {
            std::vector<std::string> arguments{"--as=" + std::to_string(megabytes << 20), "--",
                                               MIRL_SIM_PATH};
            arguments.insert(arguments.end(), command.begin(), command.end());
            const ProcessResult result = RunProcess("/usr/bin/prlimit", arguments);
            if (result.exitCode == 127) continue; // its libraries could not be loaded
            ASSERT_EQ(result.exitCode, 2) << megabytes << " MB: " << result.err;
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "mirl-sim: out of memory\n") << megabytes << " MB";
            outOfMemory = true;
        }
        EXPECT_TRUE(outOfMemory);
    }
#endif
}

} // namespace
} // namespace mirl
