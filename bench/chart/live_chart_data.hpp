#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "mirl/chart/gauged_trends.hpp"
#include "mirl/chart/trend_chart.hpp"

namespace mirl {

/// The live trend chart the window shows: the twelve gauged variables in three panels, with
/// made-up values of about their sizes, each series `points` long (one point per dashboard
/// redraw, 50 ticks apart), held in a buffer twice as long so the view can slide along it one
/// point per update.
class LiveChartData {
public:
    static constexpr std::size_t kSeries = 12;

    explicit LiveChartData(std::size_t points) : points_(points) {
        days_.resize(2 * points);
        for (std::size_t i = 0; i < days_.size(); ++i)
            days_[i] = 0.05 * static_cast<double>(i + 1);
        for (std::size_t s = 0; s < kSeries; ++s) {
            values_[s].resize(days_.size());
            for (std::size_t i = 0; i < days_.size(); ++i) {
                const double day = days_[i];
                values_[s][i] = kSizes[s] * (1 + 0.3 * std::sin(day * 0.1 * double(s + 1)) +
                                             0.02 * std::sin(day * 37.0 + double(s)));
            }
        }
        for (const TrendPanel& gauged : GaugedTrendPanels()) {
            ChartPanel panel;
            panel.title = gauged.title;
            for (const TrendVariable& variable : gauged.variables) {
                ChartSeries one;
                one.name = variable.name;
                one.unit = variable.unit;
                one.colour = variable.colour;
                panel.strips.push_back(ChartStrip{{one}});
            }
            chart_.panels.push_back(panel);
        }
        SlideTo(0);
    }

    /// Shows the `points` points that start `offset` points into the buffer.
    void SlideTo(std::size_t offset) {
        offset %= points_ + 1;
        const std::span<const double> days(days_.data() + offset, points_);
        std::size_t series = 0;
        for (ChartPanel& panel : chart_.panels) {
            for (ChartStrip& strip : panel.strips) {
                strip.series.front().points = {days, {values_[series].data() + offset, points_}};
                ++series;
            }
        }
        chart_.firstDay = days.front();
        chart_.lastDay = days.back();
    }

    const TrendChart& chart() const { return chart_; }
    TrendChart& chart() { return chart_; }
    std::span<const double> days() const { return days_; }
    std::span<const double> values(std::size_t series) const { return values_[series]; }
    std::size_t points() const { return points_; }

private:
    static constexpr std::array<double, kSeries> kSizes{1000, 800, 600, 10,  5000, 100,
                                                        500,  0.6, 300, 100, 400,  200};

    std::size_t points_;
    std::vector<double> days_;
    std::array<std::vector<double>, kSeries> values_;
    TrendChart chart_;
};

} // namespace mirl
