#include "mirl/app/picture_lookup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temporary_directory.hpp"

namespace mirl {
namespace {

namespace fs = std::filesystem;
using test::TemporaryDirectory;
using test::WriteFile;

// The folders a program may run in and from: an installation (bin beside share/mirl), a build
// folder (bin with no share beside it), and the folder it is started in.
class PictureLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(prefix / "bin");
        fs::create_directories(prefix / "share/mirl");
        WriteFile(installed.string(), "the installed picture");
        fs::create_directories(build / "bin");
        // A build folder keeps a copy beside the program, which it does not look at.
        WriteFile((build / "bin/Mirl004a.bmp").string(), "the build's copy");
        fs::create_directories(start);
    }

    TemporaryDirectory directory;
    const fs::path prefix = directory.path() / "prefix";
    const fs::path installed = prefix / "share/mirl/Mirl004a.bmp";
    const fs::path build = directory.path() / "build";
    const fs::path start = directory.path() / "elsewhere";
};

TEST_F(PictureLookupTest, OnlyTheInstalledProgramTakesTheInstalledCopyAndOnlyWhenNoneIsHere) {
    const fs::path fromBin = "../share/mirl";
    EXPECT_EQ(InstalledPictureFromBin(), fromBin) << "as this build installs the two";
    const struct {
        const char* name;
        fs::path executable;
        const char* here; ///< what the current folder holds of the picture's name: "", "file",
                          ///< "folder" or "dangling link"
        std::string loaded;
    } cases[] = {
        {"installed, none here", prefix / "bin", "", installed.string()},
        {"installed, one here", prefix / "bin", "file", "Mirl004a.bmp"},
        {"installed, a folder of the name here", prefix / "bin", "folder", "Mirl004a.bmp"},
        {"installed, a link here leading nowhere", prefix / "bin", "dangling link", "Mirl004a.bmp"},
        {"a build folder, none here", build / "bin", "", "Mirl004a.bmp"},
        {"a build folder, one here", build / "bin", "file", "Mirl004a.bmp"},
        {"no folder known", "", "", "Mirl004a.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(start);
        fs::create_directories(start);
        const fs::path here = start / "Mirl004a.bmp";
        if (std::string(c.here) == "file") WriteFile(here.string(), "the folder's own");
        if (std::string(c.here) == "folder") fs::create_directory(here);
        if (std::string(c.here) == "dangling link") fs::create_symlink(start / "nowhere.bmp", here);
        EXPECT_EQ(PictureFileToLoad(c.executable, start, fromBin), c.loaded);
    }
}

TEST_F(PictureLookupTest, AnInstallationWithoutItsPictureLeavesTheLookUpAsItIs) {
    fs::remove(installed);
    EXPECT_EQ(PictureFileToLoad(prefix / "bin", start, "../share/mirl"), "Mirl004a.bmp");
    // A folder in the installed picture's place is no picture either.
    fs::create_directory(installed);
    EXPECT_EQ(PictureFileToLoad(prefix / "bin", start, "../share/mirl"), "Mirl004a.bmp");
}

} // namespace
} // namespace mirl
