/*
 * Turns a sector's history into a PNG without holding up the window's thread. Draw paints on that
 * thread and hands the image to a single worker, which encodes it and posts the result back to
 * Encoded for delivery. The flags in encoding_ are set and cleared on the window's thread alone,
 * so they need no lock.
 */
#include "mirl/app/classroom_trends.hpp"

#include <utility>

#include "mirl/app/session_log.hpp"
#include "mirl/app/trend_history.hpp"
#include "mirl/chart/chart_output.hpp"
#include "mirl/classroom/role.hpp"

namespace mirl {

ClassroomTrends::ClassroomTrends(const TrendHistory& history, const SessionLog& log,
                                 Delivery delivery)
    : history_(history), log_(log), delivery_(std::move(delivery)) {
    encoder_.setMaxThreadCount(1);
}

ClassroomTrends::~ClassroomTrends() {
    // No worker may post to this object once it is going; what one posted before is dropped with
    // the object's events.
    encoder_.waitForDone();
}

void ClassroomTrends::Draw(Sector sector) {
    const std::size_t index = SectorIndex(sector);
    // An empty history has no newest tick for back() below to read.
    if (history_.size() == 0 || encoding_[index]) return;
    std::unique_ptr<SectorTrend>& trend = sectors_[index];
    if (!trend) trend = std::make_unique<SectorTrend>(history_, sector);
    TrendPicture picture{sector, history_.ticks().back(), {}, {}};
    QImage image = trend->Draw(log_.changes());
    picture.size = image.size();
    encoding_[index] = true;
    encoder_.start([this, picture = std::move(picture), image = std::move(image)]() mutable {
        picture.png = EncodePng(image);
        QMetaObject::invokeMethod(
            this, [this, picture = std::move(picture)]() mutable { Encoded(std::move(picture)); },
            Qt::QueuedConnection);
    });
}

void ClassroomTrends::Encoded(TrendPicture picture) {
    // Cleared even when the encoding gave nothing, or the sector would never be drawn again.
    encoding_[SectorIndex(picture.sector)] = false;
    if (!picture.png.isEmpty()) delivery_(picture);
}

} // namespace mirl
