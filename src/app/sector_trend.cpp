#include "mirl/app/sector_trend.hpp"

#include <utility>

#include "mirl/app/trend_history.hpp"
#include "mirl/classroom/role.hpp"

namespace mirl {

namespace {

constexpr int kWidth = 380;
/// A strip's height: room for three labels on its value axis.
constexpr int kStripHeight = 48;
/// The rest: the margins, the panel's title, a row of marker labels and the time axis's labels.
constexpr int kFrameHeight = 80;

} // namespace

QSize SectorTrendSize(std::size_t strips) {
    return {kWidth, kFrameHeight + kStripHeight * static_cast<int>(strips)};
}

TrendChart SectorTrendChart(const TrendHistory& history, Sector sector,
                            std::span<const ScheduledChange> changes) {
    TrendChart chart = history.Chart(kSectorTrendDays, changes);
    ChartPanel panel = std::move(chart.panels.at(SectorIndex(sector)));
    chart.panels.clear();
    chart.panels.push_back(std::move(panel));
    return chart;
}

SectorTrend::SectorTrend(const TrendHistory& history, Sector sector)
    : history_(history), sector_(sector),
      canvas_(SectorTrendSize(history.panels().at(SectorIndex(sector)).variables.size())),
      clears_(history.clears()) {}

QImage SectorTrend::Draw(std::span<const ScheduledChange> changes) {
    if (history_.clears() != clears_) {
        clears_ = history_.clears();
        canvas_.Reset();
    }
    canvas_.Draw(SectorTrendChart(history_, sector_, changes));
    return canvas_.image().copy();
}

} // namespace mirl
