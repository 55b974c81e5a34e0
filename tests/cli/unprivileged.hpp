#pragma once

#include <functional>
#include <string>

namespace mirl::test {

/// Runs `work` in a child process as a user who may not write everywhere: the tests' own user,
/// or nobody when the tests run as root (who may write anywhere). Returns the text `work` gives
/// back, or what kept it from running ("no pipe", "no child", "cannot give up root"). Whatever
/// `work` changes in its process (the current folder, the environment) stays there.
std::string RunUnprivileged(const std::function<std::string()>& work);

} // namespace mirl::test
