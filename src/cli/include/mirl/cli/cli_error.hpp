#pragma once

#include <stdexcept>
#include <string>

namespace mirl {

/// Why the runner cannot go on: bad input, or an output that cannot be written. Every failure of
/// the runner travels as one of these, up to the one place that reports it as a line on standard
/// error and exits with kExitFailure. what() names what is wrong, without the program name.
class CliError : public std::runtime_error {
public:
    /// `usage`: the command line itself is malformed, so a hint to --help follows the message.
    explicit CliError(const std::string& message, bool usage = false)
        : std::runtime_error(message), usage_(usage) {}

    bool usage() const { return usage_; }

private:
    bool usage_;
};

} // namespace mirl
