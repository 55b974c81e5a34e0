#include "mirl/base/appending_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_size_limit.hpp"
#include "mirl/base/file_replacement.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::FileSizeLimit;
using test::ReadFile;
using test::TemporaryDirectory;
using test::WriteFile;

/// `target` replaced by `head`, open for blocks after it.
AppendingFile Started(const std::string& target, const std::string& head) {
    FileReplacement file;
    EXPECT_TRUE(file.Open(target));
    EXPECT_TRUE(file.Write(head));
    Result<AppendingFile> appending = file.CommitForAppending();
    if (!appending) {
        ADD_FAILURE() << appending.error().Text();
        return {};
    }
    return std::move(appending).value();
}

// The first part replaces the target; each block goes on at the end of what is now its content.
TEST(AppendingFileTest, BlocksFollowTheHeadThatReplacedTheTarget) {
    TemporaryDirectory directory;
    const std::string target = directory.File("log.toml");
    WriteFile(target, "an older and longer content\n");
    AppendingFile file = Started(target, "head\n");
    EXPECT_EQ(ReadFile(target), "head\n");
    ASSERT_TRUE(file.Append("one\n"));
    EXPECT_EQ(ReadFile(target), "head\none\n");
    ASSERT_TRUE(file.Append("two\n"));
    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(ReadFile(target), "head\none\ntwo\n");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"log.toml"});
}

// A block that cannot go out whole is cut off again: the file holds whole blocks only, and takes
// nothing more.
TEST(AppendingFileTest, ABlockThatFailsIsCutOffAndTheFileCloses) {
    TemporaryDirectory directory;
    const std::string target = directory.File("full.toml");
    AppendingFile file = Started(target, "head\n");
    ASSERT_TRUE(file.Append("one\n"));
    {
        const FileSizeLimit limit(12); // room for 3 of the next block's 100 bytes
        const Status failed = file.Append(std::string(99, '7') + "\n");
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().Text(), "cannot write '" + target + "': File too large");
    }
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(ReadFile(target), "head\none\n");
    EXPECT_FALSE(file.Append("more\n"));
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(ReadFile(target), "head\none\n");
}

// What is no regular file is written in place, and is neither cut nor synced.
TEST(AppendingFileTest, ADeviceTakesBlocksInPlace) {
    AppendingFile file = Started("/dev/null", "head\n");
    EXPECT_TRUE(file.Append("one\n"));
    EXPECT_TRUE(file.Close());
}

// A moved file is closed once, by its new owner.
TEST(AppendingFileTest, AMovedFileGoesOnInItsNewOwner) {
    TemporaryDirectory directory;
    const std::string target = directory.File("moved.toml");
    AppendingFile first = Started(target, "head\n");
    AppendingFile second = std::move(first);
    EXPECT_FALSE(first.isOpen()); // NOLINT: the moved-from state is what is checked
    ASSERT_TRUE(second.Append("one\n"));
    first = std::move(second);
    ASSERT_TRUE(first.Append("two\n"));
    ASSERT_TRUE(first.Close());
    EXPECT_EQ(ReadFile(target), "head\none\ntwo\n");
}

} // namespace
} // namespace mirl
