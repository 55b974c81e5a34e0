#pragma once

#include <array>
#include <chrono>
#include <optional>

#include "mirl/classroom/rate_limit.hpp"
#include "mirl/model/sector.hpp"

namespace mirl {

/// How often a sector's trend picture is drawn for its students, at most.
inline constexpr std::chrono::milliseconds kTrendInterval{1000};

// When each sector's trend picture is drawn again for its students. Drawing one takes the
// window's thread away from its ticks for a while, so it is done seldom and for one sector at a
// time: a sector is drawn at most once an interval, only while a student of its role is
// connected, and two drawings are at least a third of an interval apart, so that the three
// sectors followed at once are drawn in turn, spread over the interval, never together.

class TrendSchedule {
public:
    explicit TrendSchedule(ClassroomClock::duration interval = kTrendInterval)
        : interval_(interval) {}

    /// The sector to draw at `now`, if any, of those `followed` (by SectorIndex): the one drawn
    /// longest ago, a sector never drawn first (in the panels' order), once its last drawing is an
    /// interval old and the last drawing of any is a third of one. It counts as drawn at `now`.
    std::optional<Sector> Next(ClassroomTime now, const std::array<bool, 3>& followed);

private:
    ClassroomClock::duration interval_;
    std::array<std::optional<ClassroomTime>, 3> drawn_{};
    std::optional<ClassroomTime> last_;
};

} // namespace mirl
