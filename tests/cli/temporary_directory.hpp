#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mirl::test {

/// A fresh directory under the system's temporary directory, removed with all it holds.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// The path of `name` inside the directory.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    /// The names of the entries in the directory, sorted.
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path path_;
};

/// The names of the entries in `folder`, sorted.
std::vector<std::string> EntriesOf(const std::string& folder);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);

} // namespace mirl::test
