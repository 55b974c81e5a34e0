#pragma once

#include <QString>

#include <array>
#include <cstdint>

#include "mirl/classroom/role.hpp"
#include "mirl/model/sector.hpp"

namespace mirl {

// The newest trend picture of each sector, as the message its students are sent, and which
// picture a connection has had. A student is sent the pictures of the sector the student's role
// steers, each once, the newest only (one that came while an older one waited replaces it); a
// watcher none. A student given another role is sent the newest picture of the new sector.

class TrendPictures {
public:
    /// The picture a connection was sent last, by its number (pictures are numbered in the order
    /// they are posted, whatever their sector).
    struct Sent {
        std::uint64_t number = 0; ///< 0: none yet
    };

    /// A new picture of `sector`'s trend, as the message that carries it.
    void Post(Sector sector, QString message);

    /// The message a connection of a student of `role` that was sent `sent` is due: the newest
    /// picture of the role's sector unless `sent` is that one; nothing for a watcher, nor while the
    /// sector has no picture. What it returns counts as sent: `sent` says so.
    const QString* Take(Role role, Sent& sent) const;

private:
    struct Picture {
        QString message;
        std::uint64_t number = 0; ///< 0: none yet
    };
    std::array<Picture, 3> pictures_;
    std::uint64_t posted_ = 0;
};

} // namespace mirl
