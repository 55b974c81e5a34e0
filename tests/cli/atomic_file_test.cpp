#include "mirl/cli/atomic_file.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::ReadFile;
using test::TemporaryDirectory;
using test::WriteFile;

// Each case runs with the unnamed file where the file system has it and with the hidden
// temporary file that takes its place elsewhere.
class AtomicFileTest : public ::testing::TestWithParam<bool> {
protected:
    AtomicFile MakeFile() const { return AtomicFile(GetParam()); }
};

// A run ended by a signal while it writes leaves the old file and nothing beside it.
TEST_P(AtomicFileTest, ASignalLeavesNoTemporaryFileBehind) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        TemporaryDirectory directory;
        const std::string target = directory.File("out.csv");
        WriteFile(target, "old\n");
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            InstallTemporaryFileCleanup();
            AtomicFile file = MakeFile();
            file.Open(target);
            file.Write("half");
            (void)!write(ready[1], "x", 1);
            pause();
            _exit(0);
        }
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        close(ready[1]);
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal;
        EXPECT_EQ(ReadFile(target), "old\n");
        if (signal == SIGKILL && !GetParam()) continue; // nothing can remove a named file then
        EXPECT_EQ(directory.Entries(), std::vector<std::string>{"out.csv"}) << "signal " << signal;
    }
}

INSTANTIATE_TEST_SUITE_P(FileKinds, AtomicFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Unnamed" : "HiddenTemporary";
                         });

} // namespace
} // namespace mirl
