#pragma once

#include <span>
#include <string>
#include <string_view>

#include "mirl/base/file_replacement.hpp"

namespace mirl {

/// The runner's outputs: a FileReplacement (whole or not at all, one rule for links, permissions
/// and what is no regular file) whose failures are thrown as Failure, the runner's one way to
/// end a run with a message.
class AtomicFile {
public:
    /// `allowUnnamed` false always takes the hidden temporary file (for tests of that path).
    explicit AtomicFile(bool allowUnnamed = true) : file_(allowUnnamed) {}

    /// Creates the file that will replace `target`.
    void Open(const std::string& target);

    /// The file's descriptor, for writing.
    int fd() const { return file_.fd(); }

    /// Writes all of `data`.
    void Write(std::string_view data);

    /// Puts the file in place of its target, leaving the target as it was on a failure.
    void Commit();

    /// Removes what was written, leaving the target as it was.
    void Abandon() { file_.Abandon(); }

    FileReplacement& replacement() { return file_; }

private:
    FileReplacement file_;
};

/// Puts every file in place of its target, or none (see mirl::CommitAll).
void CommitAll(std::span<AtomicFile* const> files);

} // namespace mirl
