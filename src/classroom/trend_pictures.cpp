/*
 * Keeps the latest message for each sector. The number in a receiver's Sent tells Take whether
 * that message went out already.
 */
#include "mirl/classroom/trend_pictures.hpp"

#include <utility>

namespace mirl {

void TrendPictures::Post(Sector sector, QString message) {
    Picture& picture = pictures_[SectorIndex(sector)];
    picture.message = std::move(message);
    // One counter numbers all sectors, so a receiver changing sector meets a different number.
    picture.number = ++posted_;
}

const QString* TrendPictures::Take(Role role, Sent& sent) const {
    const std::optional<Sector> sector = SectorOfRole(role);
    if (!sector) return nullptr;
    const Picture& picture = pictures_[SectorIndex(*sector)];
    if (picture.number == 0 || sent.number == picture.number) return nullptr;
    sent.number = picture.number;
    return &picture.message;
}

} // namespace mirl
