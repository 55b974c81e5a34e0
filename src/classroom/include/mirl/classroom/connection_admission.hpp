#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

// Who may hold a connection that is not yet a joined student's. A connection first sends its
// request's head, then waits as a page's connection or as a WebSocket that has still to join;
// while it does, it takes a place that a student needs. Each address may hold only a few such
// places, so one machine that floods the server is limited to its own share; and when every place
// of a kind is taken (many machines at once), a newcomer still gets in: the oldest connection of
// the address holding most of that kind is dropped for it, never the newcomer. Joined students are
// not counted here: the roster bounds them, and a class behind one address stays whole.

namespace mirl {

/// What a connection waits for.
enum class Waiting : unsigned char { Head, Page, Join };

/// The places for connections that are not a joined student's.
struct AdmissionLimits {
    std::size_t heads = 64;            ///< connections whose request head has not come whole
    std::size_t pages = 128;           ///< connections of the page's files
    std::size_t joins = 32;            ///< WebSockets that have not joined yet
    std::size_t headsPerAddress = 8;   ///< of the heads, from one address
    std::size_t placesPerAddress = 16; ///< heads, pages and joins together, from one address
};

/// Each connection's place by its number: arrivals, the steps from head to page or join, and
/// departures, each checked against the limits. Plain bookkeeping, tested without sockets.
class ConnectionAdmission {
public:
    using Id = std::uint64_t;

    /// Whether a connection is let in, and the older one dropped to make room for it.
    struct Verdict {
        bool admitted = false;
        std::optional<Id> dropped; ///< close this one: its place is the newcomer's now
    };

    explicit ConnectionAdmission(AdmissionLimits limits = {}) : limits_(limits) {}

    /// A new connection `id` (numbers only grow) from `address`, its head still to come. Refused
    /// when the address holds its share of heads or of places already.
    Verdict Arrive(Id id, const std::string& address);

    /// The connection's head has come: it now waits as `next` (a page or a join). Refused when
    /// the connection holds no place (it was dropped).
    Verdict Advance(Id id, Waiting next);

    /// The connection has joined or closed: its place is free. Nothing for one without a place.
    void Leave(Id id);

    /// Connections waiting for `what`.
    std::size_t count(Waiting what) const { return totals_[Index(what)]; }
    /// Places held by `address`, of every kind.
    std::size_t held(const std::string& address) const;
    const AdmissionLimits& limits() const { return limits_; }

private:
    struct Place {
        std::string address;
        Waiting waiting;
    };
    using Counts = std::array<std::size_t, 3>;

    static std::size_t Index(Waiting what) { return static_cast<std::size_t>(what); }
    std::size_t Limit(Waiting what) const;
    /// Makes room for one more waiting for `what` when all its places are taken: drops the
    /// oldest such connection of the address that holds most of them.
    std::optional<Id> MakeRoom(Waiting what);
    void Add(Id id, const std::string& address, Waiting what);
    void Remove(std::map<Id, Place>::iterator place);

    AdmissionLimits limits_;
    std::map<Id, Place> places_; ///< by number, so the oldest first
    std::unordered_map<std::string, Counts> byAddress_;
    Counts totals_{};
};

} // namespace mirl
