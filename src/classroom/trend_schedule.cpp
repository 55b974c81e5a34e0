/*
 * Picks the followed sector that has waited longest, a sector not yet drawn coming first, or none
 * while it is too early.
 */
#include "mirl/classroom/trend_schedule.hpp"

#include "mirl/classroom/role.hpp"

namespace mirl {

std::optional<Sector> TrendSchedule::Next(ClassroomTime now, const std::array<bool, 3>& followed) {
    // Spacing draws a third of the interval apart spreads the three sectors evenly over it.
    if (last_ && now - *last_ < interval_ / 3) return std::nullopt;
    std::optional<std::size_t> chosen;
    for (const Sector sector : kSectors) {
        const std::size_t i = SectorIndex(sector);
        if (!followed[i]) continue;
        const std::optional<ClassroomTime>& drawn = drawn_[i];
        if (drawn && now - *drawn < interval_) continue;
        const bool older = !chosen || (drawn_[*chosen] && (!drawn || *drawn < *drawn_[*chosen]));
        if (older) chosen = i;
    }
    if (!chosen) return std::nullopt;
    drawn_[*chosen] = now;
    last_ = now;
    return kSectors[*chosen];
}

} // namespace mirl
