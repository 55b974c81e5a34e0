/*
 * Tracks the places of connections that have not joined and picks which one to drop when a kind
 * runs out. The map of places, the counts per address and the totals describe the same state, and
 * only Add and Remove change them, together. Arrive, Advance and Leave build on these two. Nothing
 * is closed here: the caller must act on the dropped id in a verdict.
 */
#include "mirl/classroom/connection_admission.hpp"

#include <algorithm>
#include <numeric>

namespace mirl {

std::size_t ConnectionAdmission::Limit(Waiting what) const {
    switch (what) {
    case Waiting::Head:
        return limits_.heads;
    case Waiting::Page:
        return limits_.pages;
    case Waiting::Join:
        return limits_.joins;
    }
    return 0;
}

std::size_t ConnectionAdmission::held(const std::string& address) const {
    const auto found = byAddress_.find(address);
    if (found == byAddress_.end()) return 0;
    return std::accumulate(found->second.begin(), found->second.end(), std::size_t{0});
}

ConnectionAdmission::Verdict ConnectionAdmission::Arrive(Id id, const std::string& address) {
    // With no head places at all, MakeRoom would find nobody to drop and the newcomer would exceed
    // the limit.
    if (places_.contains(id) || limits_.heads == 0) return {};
    if (const auto found = byAddress_.find(address); found != byAddress_.end()) {
        // The address's own share is checked before MakeRoom, so a refused newcomer costs nobody a
        // place.
        if (found->second[Index(Waiting::Head)] >= limits_.headsPerAddress ||
            held(address) >= limits_.placesPerAddress) {
            return {};
        }
    }
    const Verdict verdict{true, MakeRoom(Waiting::Head)};
    Add(id, address, Waiting::Head);
    return verdict;
}

ConnectionAdmission::Verdict ConnectionAdmission::Advance(Id id, Waiting next) {
    const auto place = places_.find(id);
    // A kind with a limit of 0 is refused before Remove, so the connection keeps its place as a
    // head.
    if (place == places_.end() || Limit(next) == 0) return {};
    // Copied, because Remove erases the entry it comes from.
    const std::string address = place->second.address;
    // Its place as a head is free before room is made, so that it is never dropped for itself.
    Remove(place);
    const Verdict verdict{true, MakeRoom(next)};
    Add(id, address, next);
    return verdict;
}

void ConnectionAdmission::Leave(Id id) {
    const auto place = places_.find(id);
    if (place != places_.end()) Remove(place);
}

void ConnectionAdmission::Add(Id id, const std::string& address, Waiting what) {
    places_.emplace(id, Place{address, what});
    ++byAddress_[address][Index(what)];
    ++totals_[Index(what)];
}

void ConnectionAdmission::Remove(std::map<Id, Place>::iterator place) {
    const auto counts = byAddress_.find(place->second.address);
    --counts->second[Index(place->second.waiting)];
    --totals_[Index(place->second.waiting)];
    // Dropping entries that reach zero keeps the map to addresses that hold a place now.
    if (counts->second == Counts{}) byAddress_.erase(counts);
    places_.erase(place);
}

std::optional<ConnectionAdmission::Id> ConnectionAdmission::MakeRoom(Waiting what) {
    if (totals_[Index(what)] < Limit(what)) return std::nullopt;
    // With three join places held by 1 (address B), 2 and 3 (both A), most is 2: connection 1 is
    // passed over and 2 is dropped.
    std::size_t most = 0;
    for (const auto& [address, counts] : byAddress_)
        most = std::max(most, counts[Index(what)]);
    // The oldest of the busiest addresses' connections, the map being in order of arrival.
    for (auto place = places_.begin(); place != places_.end(); ++place) {
        if (place->second.waiting != what) continue;
        if (byAddress_.at(place->second.address)[Index(what)] != most) continue;
        // The id is taken first, as Remove invalidates the iterator.
        const Id dropped = place->first;
        Remove(place);
        return dropped;
    }
    return std::nullopt;
}

} // namespace mirl
