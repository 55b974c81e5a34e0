#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "mirl/classroom/rate_limit.hpp"

namespace mirl {

/// How wrong join codes from one address are answered.
struct BackoffPolicy {
    int freeFailures = 5;                  ///< wrong codes answered at once
    std::chrono::seconds firstWait{1};     ///< the wait after the next one; it doubles
    std::chrono::seconds longestWait{30};  ///< up to this
    int lockAfter = 20;                    ///< wrong codes that lock the address out
    std::chrono::seconds lockFor{600};     ///< for this long
    std::chrono::seconds forgetAfter{600}; ///< an address quiet this long starts afresh
    std::size_t mostAddresses = 1024;      ///< addresses followed at once
};

/// Wrong join codes counted per address: a few are answered at once, the next ones only after a
/// wait that doubles, and many lock the address out for a while. When more addresses than the
/// policy follows have failed recently, an address not followed yet must wait too, so that a
/// flood of addresses never makes the table grow without bound nor lets guessing go free.
class JoinBackoff {
public:
    explicit JoinBackoff(BackoffPolicy policy = {}) : policy_(policy) {}

    /// How long `address` must wait before its next join is looked at; nothing: it may join now.
    std::optional<ClassroomClock::duration> WaitBefore(const std::string& address,
                                                       ClassroomTime now);

    /// Counts a wrong code from `address`.
    void Failed(const std::string& address, ClassroomTime now);

    /// A right code from `address`: its count starts afresh.
    void Succeeded(const std::string& address);

    /// Addresses followed now.
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        int failures = 0;
        ClassroomTime last{};
        ClassroomTime allowedFrom{};
    };

    void Forget(ClassroomTime now);

    BackoffPolicy policy_;
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace mirl
