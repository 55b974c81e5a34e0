// The folder the trends window's save dialogs open in: the current folder where the user may write
// there, else the documents folder, else home. Each case runs in a child process as a user who may
// not write everywhere (the tests run as root, who may), in a folder of the test's own.
#include "mirl/app/save_folder.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "unprivileged.hpp"

namespace mirl::test {
namespace {

/// SaveDialogFolder() in `current` with `home` as the home folder, as an unprivileged user.
std::string SaveFolderIn(const std::string& current, const std::string& home) {
    return RunUnprivileged([&] {
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
        return chdir(current.c_str()) == 0 ? SaveDialogFolder().toStdString() : "no folder";
    });
}

TEST(SaveDialogFolder, TheCurrentFolderWhereItTakesFilesElseTheDocumentsOrHome) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string base = root.path().toStdString();
    ASSERT_EQ(chmod(base.c_str(), 0755), 0);
    const auto folder = [&](const std::string& name, mode_t mode) {
        const std::string path = base + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), mode), 0) << path;
        EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
        return path;
    };
    const std::string writable = folder("work", 0777);
    const std::string readOnly = folder("data", 0555);
    const std::string home = folder("home", 0755);
    const std::string documents = folder("home/Documents", 0777);
    const std::string bareHome = folder("bare", 0755);

    const struct {
        const char* what;
        std::string current;
        std::string home;
        std::string expected;
    } cases[] = {
        {"a folder the user may write in", writable, home, writable},
        {"the package's data folder: the documents", readOnly, home, documents},
        {"no documents folder: home", readOnly, bareHome, bareHome},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveFolderIn(c.current, c.home), c.expected) << c.what;
    }
}

} // namespace
} // namespace mirl::test
