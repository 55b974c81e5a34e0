/*
 * Slows down guessing of join codes by keeping a count of failures and an allowed-from time for
 * each address. WaitBefore is asked before a code is looked at, then Failed or Succeeded is told
 * how it went. Failed alone adds entries, and Forget makes room when the table is full.
 */
#include "mirl/classroom/join_backoff.hpp"

#include <algorithm>

namespace mirl {

std::optional<ClassroomClock::duration> JoinBackoff::WaitBefore(const std::string& address,
                                                                ClassroomTime now) {
    const auto found = entries_.find(address);
    if (found == entries_.end()) {
        if (entries_.size() < policy_.mostAddresses) return std::nullopt;
        // Stale entries are swept only when a newcomer finds the table full, so the usual call
        // costs one lookup.
        Forget(now);
        if (entries_.size() < policy_.mostAddresses) return std::nullopt;
        return policy_.firstWait;
    }
    if (now < found->second.allowedFrom) return found->second.allowedFrom - now;
    return std::nullopt;
}

void JoinBackoff::Failed(const std::string& address, ClassroomTime now) {
    if (!entries_.contains(address) && entries_.size() >= policy_.mostAddresses) {
        Forget(now);
        if (entries_.size() >= policy_.mostAddresses) return;
    }
    Entry& entry = entries_[address];
    // Resets a quiet address that no sweep has removed yet.
    if (entry.failures > 0 && now - entry.last >= policy_.forgetAfter) entry = Entry{};
    ++entry.failures;
    entry.last = now;
    if (entry.failures >= policy_.lockAfter) {
        entry.allowedFrom = now + policy_.lockFor;
    } else if (entry.failures > policy_.freeFailures) {
        // With the default policy the 6th failure waits 1 s, the 7th 2 s, the 10th 16 s, and the
        // 11th 30 s instead of 32. The bound of 30 keeps the shift in range.
        const int doublings = std::min(entry.failures - policy_.freeFailures - 1, 30);
        const auto wait = std::min<ClassroomClock::duration>(policy_.firstWait * (1LL << doublings),
                                                             policy_.longestWait);
        entry.allowedFrom = now + wait;
    }
}

void JoinBackoff::Succeeded(const std::string& address) {
    entries_.erase(address);
}

void JoinBackoff::Forget(ClassroomTime now) {
    std::erase_if(entries_, [this, now](const auto& item) {
        const Entry& entry = item.second;
        // Both conditions count: a lock longer than forgetAfter must outlive it.
        return now >= entry.allowedFrom && now - entry.last >= policy_.forgetAfter;
    });
}

} // namespace mirl
