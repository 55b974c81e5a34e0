#include "mirl/base/file_replacement.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "temporary_directory.hpp"
#include "unprivileged.hpp"

namespace mirl {
namespace {

using test::ReadFile;
using test::TemporaryDirectory;
using test::WriteFile;
namespace fs = std::filesystem;

// Follows links, so a link gives the permissions of the file it leads to. The mask drops the file
// type and keeps the permission bits with the set-id and sticky bits; a file that cannot be
// examined gives 0, which no successful case expects.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

/// Replaces `target` with `content`: the error's text, or "" when the file was replaced.
std::string Replace(bool allowUnnamed, const std::string& target, const std::string& content) {
    // The object lives only as long as this call, so a refused replacement has been cleaned up
    // before the caller lists the folder.
    FileReplacement file(allowUnnamed);
    Status status = file.Open(target);
    // A descriptor without this flag would be inherited by every program started while the file is
    // open.
    if (status && (fcntl(file.fd(), F_GETFD) & FD_CLOEXEC) == 0) return "not close-on-exec";
    // Each step runs only if the one before succeeded, so the text returned is that of the first
    // failure.
    if (status) status = file.Write(content);
    if (status) status = file.Commit();
    return status ? "" : status.error().Text();
}

/// Replace, as a user who may not write everywhere.
std::string ReplaceUnprivileged(bool allowUnnamed, const std::string& target,
                                const std::string& content) {
    return test::RunUnprivileged([&] { return Replace(allowUnnamed, target, content); });
}

// Every case runs with the unnamed file where the file system has it and with the hidden
// temporary file that takes its place elsewhere.
class FileReplacementTest : public ::testing::TestWithParam<bool> {
protected:
    // The object is built directly in the caller's variable, so returning it by value needs
    // neither a copy nor a move.
    FileReplacement MakeFile() const { return FileReplacement(GetParam()); }
};

// One rule for every program and every file: what is replaced, with which permissions, and what
// is refused with which reason, leaving everything as it was.
TEST_P(FileReplacementTest, TheRulesForLinksPermissionsAndPlaces) {
    struct Case {
        const char* name;
        // Fills the empty folder before the target is opened.
        std::function<void(const TemporaryDirectory&)> setup;
        std::string target;               ///< what the caller names
        std::string reason;               ///< the error's reason; empty when the file is replaced
        std::string landsAt;              ///< where the new content is found; empty when refused
        mode_t mode;                      ///< the permissions the new content has
        bool unprivileged;                ///< run as a user who cannot write everywhere
        // Compared element by element, so the names must stand in the order in which Entries gives
        // them, and a leftover temporary file makes the lists differ.
        std::vector<std::string> entries; ///< the folder afterwards
    };
    const auto at = [](const TemporaryDirectory& d, const std::string& name) {
        return d.File(name);
    };
    const Case cases[] = {
        {"a new file gets 0666 less the umask",
         [](const TemporaryDirectory&) {},
         "new.csv",
         "",
         "new.csv",
         0644,
         false,
         {"new.csv"}},
        {"an existing file keeps its permissions",
         [&](const TemporaryDirectory& d) {
             WriteFile(at(d, "old.csv"), "old\n");
             // Differs from the 0644 that a new file gets here, so the case can tell kept
             // permissions from fresh ones. chmod is not subject to the umask.
             chmod(at(d, "old.csv").c_str(), 0640);
         },
         "old.csv",
         "",
         "old.csv",
         0640,
         false,
         {"old.csv"}},
        {"a link stays and its file is replaced",
         [&](const TemporaryDirectory& d) {
             WriteFile(at(d, "real.csv"), "old\n");
             chmod(at(d, "real.csv").c_str(), 0600);
             // The link's text is relative, so it is resolved from the folder that holds the link
             // and not from the current directory.
             fs::create_symlink("real.csv", at(d, "link.csv"));
         },
         "link.csv",
         "",
         "real.csv",
         0600,
         false,
         {"link.csv", "real.csv"}},
        {"a dangling link stays and its file is made",
         [&](const TemporaryDirectory& d) { fs::create_symlink("made.csv", at(d, "link.csv")); },
         "link.csv",
         "",
         "made.csv",
         0644,
         false,
         {"link.csv", "made.csv"}},
        {"a link into a missing folder",
         [&](const TemporaryDirectory& d) {
             // The link itself is sound; it is the folder of the file it leads to that does not
             // exist. The refusal must leave the link in place.
             fs::create_symlink("missing/made.csv", at(d, "link.csv"));
         },
         "link.csv",
         "No such file or directory",
         "",
         0,
         false,
         {"link.csv"}},
        {"a missing folder",
         [](const TemporaryDirectory&) {},
         "missing/out.csv",
         "No such file or directory",
         "",
         0,
         false,
         {}},
        {"a file where a folder should be",
         [&](const TemporaryDirectory& d) { WriteFile(at(d, "plain"), "x"); },
         "plain/out.csv",
         "Not a directory",
         "",
         0,
         false,
         {"plain"}},
        {"a folder in the target's place",
         [&](const TemporaryDirectory& d) { fs::create_directory(at(d, "sub")); },
         "sub",
         "Is a directory",
         "",
         0,
         false,
         {"sub"}},
        {"a link to a folder",
         [&](const TemporaryDirectory& d) {
             fs::create_directory(at(d, "sub"));
             fs::create_symlink("sub", at(d, "link"));
         },
         "link",
         "Is a directory",
         "",
         0,
         false,
         {"link", "sub"}},
        {"a folder that cannot be written",
         [&](const TemporaryDirectory& d) {
             fs::create_directory(at(d, "locked"));
             // Mode 0555 lets a user enter and list the folder but create nothing in it. Root is
             // not bound by it, hence the unprivileged run.
             chmod(at(d, "locked").c_str(), 0555);
         },
         "locked/out.csv",
         "Permission denied",
         "",
         0,
         true,
         {"locked"}},
        {"a file that cannot be written",
         [&](const TemporaryDirectory& d) {
             WriteFile(at(d, "kept.csv"), "old\n");
             // Renaming over a file needs write permission on the folder, not on the file. When
             // the tests run as an ordinary user who owns the folder, a plain rename would
             // succeed, so the refusal has to come from looking at the file's own permissions.
             chmod(at(d, "kept.csv").c_str(), 0444);
         },
         "kept.csv",
         "Permission denied",
         "",
         0,
         true,
         {"kept.csv"}},
    };
    // Fixes the mask so that the result does not depend on who runs the tests: 0666 without 022 is
    // 0644. The mask belongs to the whole process and a forked child inherits it, so the old one
    // is put back after the loop.
    const mode_t mask = umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that the listing holds only what this case made.
        TemporaryDirectory directory;
        chmod(directory.path().c_str(), 0755); // open to the unprivileged cases
        c.setup(directory);
        const std::string target = directory.File(c.target);
        const std::string error = c.unprivileged ? ReplaceUnprivileged(GetParam(), target, "new\n")
                                                 : Replace(GetParam(), target, "new\n");
        if (c.reason.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(ReadFile(directory.File(c.landsAt)), "new\n");
            EXPECT_EQ(ModeOf(directory.File(c.landsAt)), c.mode);
        } else {
            // The message names the path as the caller gave it, even when the trouble lies behind
            // a link: the case with a missing folder behind link.csv reports link.csv.
            EXPECT_EQ(error, "cannot write '" + target + "': " + c.reason);
        }
        // The cases' links all have names starting with "link", and no other target does. So this
        // checks that a link is still a link afterwards and that nothing else has become one.
        EXPECT_EQ(fs::is_symlink(target), c.target.starts_with("link"));
        EXPECT_EQ(directory.Entries(), c.entries);
        // Only the read-only case makes this file; its old content must survive the refusal.
        if (fs::exists(directory.File("kept.csv"))) {
            EXPECT_EQ(ReadFile(directory.File("kept.csv")), "old\n");
        }
    }
    umask(mask);
}

TEST_P(FileReplacementTest, TheTargetKeepsItsContentUntilTheCommit) {
    TemporaryDirectory directory;
    const std::string target = directory.File("out.csv");
    WriteFile(target, "precious\n");
    {
        // The inner block ends the object's life without a commit, as an abandoned run would.
        FileReplacement file = MakeFile();
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(file.Write("half a fi"));
        // Even while the new content is being written, a reader of the target sees the old content
        // in full.
        EXPECT_EQ(ReadFile(target), "precious\n");
    }
    EXPECT_EQ(ReadFile(target), "precious\n");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"out.csv"});
}

// Two outputs of one run: when the second cannot take its place, the first is put back.
TEST_P(FileReplacementTest, CommittingSeveralFilesIsAllOrNothing) {
    TemporaryDirectory directory;
    const std::string first = directory.File("out.csv");
    const std::string second = directory.File("out.png");
    const std::string fresh = directory.File("fresh.txt");
    WriteFile(first, "old csv\n");
    WriteFile(second, "old png\n");

    // The three cover what undoing has to handle: a file with old content to restore, a new file
    // that must vanish again, and the one that fails.
    FileReplacement csv = MakeFile();
    FileReplacement made = MakeFile();
    FileReplacement png = MakeFile();
    ASSERT_TRUE(csv.Open(first));
    ASSERT_TRUE(made.Open(fresh));
    ASSERT_TRUE(png.Open(second));
    ASSERT_TRUE(csv.Write("new csv\n"));
    ASSERT_TRUE(made.Write("new file\n"));
    ASSERT_TRUE(png.Write("new png\n"));
    // The picture's place turns into a folder while the run goes on: it cannot be replaced.
    fs::remove(second);
    // Done after Open, which has accepted the target by then, so the failure can only appear
    // during the commit.
    fs::create_directory(second);

    // The failing file stands last, so the two before it have their turn first and have to be
    // undone.
    FileReplacement* const files[] = {&csv, &made, &png};
    const Status status = CommitAll(files);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().Text(), "cannot write '" + second + "': Is a directory");
    EXPECT_EQ(ReadFile(first), "old csv\n");
    // fresh.txt is missing from the list because nothing stood there before the run; out.png is
    // now the folder made above.
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"out.csv", "out.png"}));
}

TEST_P(FileReplacementTest, CommittingSeveralFilesReplacesThemAll) {
    TemporaryDirectory directory;
    const std::string first = directory.File("a.csv");
    const std::string second = directory.File("b.png");
    WriteFile(first, "old a\n");
    FileReplacement a = MakeFile();
    FileReplacement b = MakeFile();
    ASSERT_TRUE(a.Open(first));
    // This target does not exist yet while the other does, so one commit both replaces and
    // creates.
    ASSERT_TRUE(b.Open(second));
    ASSERT_TRUE(a.Write("new a\n"));
    ASSERT_TRUE(b.Write("new b\n"));
    FileReplacement* const files[] = {&a, &b};
    ASSERT_TRUE(CommitAll(files));
    EXPECT_EQ(ReadFile(first), "new a\n");
    EXPECT_EQ(ReadFile(second), "new b\n");
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"a.csv", "b.png"}));
}

// A file that grows after its first part has replaced the target (a recording): the blocks go on
// at the end of the target's new content, whichever kind of file held it first.
TEST_P(FileReplacementTest, ACommitCanKeepTheFileOpenForMore) {
    TemporaryDirectory directory;
    const std::string target = directory.File("log.toml");
    WriteFile(target, "an older and longer content\n");
    FileReplacement file = MakeFile();
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("head\n"));
    Result<AppendingFile> appending = file.CommitForAppending();
    ASSERT_TRUE(appending);
    EXPECT_EQ(ReadFile(target), "head\n");
    ASSERT_TRUE(appending->Append("more\n"));
    ASSERT_TRUE(appending->Close());
    EXPECT_EQ(ReadFile(target), "head\nmore\n");
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"log.toml"});
}

INSTANTIATE_TEST_SUITE_P(FileKinds, FileReplacementTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // Gives the two runs readable names in place of numbers. Test names
                             // must be unique and may hold only letters and digits here.
                             return param.param ? "Unnamed" : "HiddenTemporary";
                         });

TEST(FileReplacementPlaceTest, APipeIsWrittenInPlace) {
    TemporaryDirectory directory;
    const std::string fifo = directory.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader must be there before Open, which refuses a pipe without one. O_NONBLOCK lets this
    // open return at once although nobody is writing yet.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    FileReplacement file;
    ASSERT_TRUE(file.Open(fifo));
    // A pipe has to be written itself: putting a regular file under its name would leave the
    // waiting reader with nothing.
    EXPECT_TRUE(file.inPlace());
    EXPECT_EQ(fcntl(file.fd(), F_GETFL) & O_NONBLOCK, 0) << "writes wait for a slow reader";
    ASSERT_TRUE(file.Write("through the pipe"));
    ASSERT_TRUE(file.Commit());

    char buffer[64] = {};
    // The 16 bytes fit in the pipe's own buffer, so this one thread can write them first and read
    // them afterwards without blocking.
    const ssize_t count = read(reader, buffer, sizeof buffer);
    close(reader);
    // A failed read gives -1, which as an unsigned length would be enormous; the lower bound of 0
    // turns it into an empty string and an ordinary mismatch.
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0))),
              "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(directory.Entries(), std::vector<std::string>{"fifo"});
}

// Opening does not wait for a reader that may never come: the program would hang before it has
// shown anything.
TEST(FileReplacementPlaceTest, APipeWithoutAReaderIsRefusedAtOnce) {
    TemporaryDirectory directory;
    const std::string fifo = directory.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FileReplacement file;
    const Status status = file.Open(fifo);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().Text(), "cannot write '" + fifo + "': no program is reading the pipe");
    // After a refusal the object holds no descriptor, and the pipe itself is still in place.
    EXPECT_EQ(file.fd(), -1);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// An output must not overwrite an input: the check the programs make before they open anything.
TEST(SameFileTest, ComparesTheFilesNotTheNames) {
    TemporaryDirectory directory;
    const auto at = [&](const std::string& name) { return directory.File(name); };
    WriteFile(at("input.toml"), "x");
    WriteFile(at("other.out"), "y");
    fs::create_directory(at("sub"));
    fs::create_symlink(at("input.toml"), at("link.out"));
    fs::create_symlink("new.out", at("dangling.out")); // to a file still to come
    // A hard link has a path of its own that leads nowhere else, so resolving names is not enough
    // to recognise it; the files themselves must be compared.
    fs::create_hard_link(at("input.toml"), at("hard.out"));
    fs::create_symlink(at("sub"), at("folder-link"));
    // new.out and sub/new.out do not exist, so they can be told apart only by their folder and
    // name: folder-link/new.out equals sub/new.out because the folders are one, while sub/new.out
    // and new.out differ despite the same last part.
    const struct {
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {at("link.out"), at("input.toml"), true},
        {at("hard.out"), at("input.toml"), true},
        {at("dangling.out"), at("new.out"), true},
        {at("sub/../input.toml"), at("input.toml"), true},
        {at("folder-link/new.out"), at("sub/new.out"), true},
        {at("./new.out"), at("new.out"), true},
        {at("other.out"), at("input.toml"), false},
        {at("new.out"), at("input.toml"), false},
        {at("sub/new.out"), at("new.out"), false},
    };
    // Both orders are tried, because the answer must not depend on which path comes first, nor on
    // which of the two exists.
    for (const auto& c : cases) {
        EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
        EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " and " << c.a;
    }
}

/// Makes `names` in `folder`, each holding its own name, and commits; the error's text or "".
std::string ReplaceFolder(FolderReplacement& folder, const std::string& target,
                          const std::vector<std::string>& names) {
    Status status = folder.Open(target);
    for (const std::string& name : names) {
        if (!status) break;
        const Result<int> fd = folder.Create(name);
        if (!fd) return fd.error().Text();
        if ((fcntl(*fd, F_GETFD) & FD_CLOEXEC) == 0) return "not close-on-exec";
        (void)!write(*fd, name.data(), name.size());
        close(*fd);
    }
    if (status) status = folder.Commit();
    return status ? "" : status.error().Text();
}

// A folder of files takes its target's place whole: a new one, or an empty folder; one with
// anything in it, or a file, is refused and left as it was; nothing shows beside the target.
TEST(FolderReplacementTest, APlaceThatHoldsNothingGetsTheWholeFolder) {
    TemporaryDirectory directory;
    const std::string fresh = directory.File("fresh");
    const std::string empty = directory.File("empty");
    const std::string full = directory.File("full");
    const std::string file = directory.File("file");
    fs::create_directory(empty);
    fs::create_directory(full);
    WriteFile(full + "/mine.txt", "mine");
    WriteFile(file, "a file");
    const struct {
        std::string target;
        std::string error;
    } cases[] = {
        {fresh, ""},
        {empty + "/", ""},
        {full, "cannot write '" + full + "': the folder is not empty"},
        {file, "cannot write '" + file + "': Not a directory"},
        {directory.File("no/such"),
         "cannot write '" + directory.File("no/such") + "': No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        FolderReplacement folder;
        EXPECT_EQ(ReplaceFolder(folder, c.target, {"a.csv", "b.csv"}), c.error);
    }
    EXPECT_EQ(test::EntriesOf(fresh), (std::vector<std::string>{"a.csv", "b.csv"}));
    EXPECT_EQ(ReadFile(fresh + "/b.csv"), "b.csv");
    EXPECT_EQ(test::EntriesOf(empty), (std::vector<std::string>{"a.csv", "b.csv"}));
    EXPECT_EQ(test::EntriesOf(full), std::vector<std::string>{"mine.txt"});
    EXPECT_EQ(ReadFile(file), "a file");
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"empty", "file", "fresh", "full"}));
    // As any new folder: 0777 less the umask.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(ModeOf(fresh), 0777 & ~mask);
}

// Uncommitted, abandoned or put back after its commit, the folder and its files go, and the
// target is as it was; a file made twice is refused.
TEST(FolderReplacementTest, WhatIsNotKeptLeavesNothing) {
    TemporaryDirectory directory;
    const std::string target = directory.File("series");
    {
        FolderReplacement folder;
        ASSERT_TRUE(folder.Open(target));
        const Result<int> fd = folder.Create("x.csv");
        ASSERT_TRUE(fd);
        close(*fd);
        const Result<int> again = folder.Create("x.csv");
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().Text(), "cannot write '" + target + "/x.csv': File exists");
        EXPECT_EQ(directory.Entries().size(), 1u) << "the hidden folder";
    }
    EXPECT_TRUE(directory.Entries().empty()) << "gone with the object";
    {
        FolderReplacement folder;
        ASSERT_EQ(ReplaceFolder(folder, target, {"y.csv"}), "");
        ASSERT_TRUE(fs::exists(target + "/y.csv"));
        folder.Undo();
        EXPECT_FALSE(fs::exists(target));
        folder.Abandon();
    }
    EXPECT_TRUE(directory.Entries().empty());
    {
        FolderReplacement folder;
        ASSERT_TRUE(folder.Open(target));
        folder.Abandon();
        EXPECT_TRUE(directory.Entries().empty());
    }
}

} // namespace
} // namespace mirl
