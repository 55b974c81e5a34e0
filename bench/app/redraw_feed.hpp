#pragma once

// The market as the window samples it for its trends: a real run, ahead of time, with the
// controls' defaults, handed out one dashboard redraw (50 ticks) after another.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mirl/app/trend_history.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/parameter_table.hpp"

namespace mirl::bench {

constexpr int kTicksPerRedraw = 50;

/// The market at many redraws in a row, from the start with the controls' defaults.
inline const std::vector<Market>& Redraws() {
    static const std::vector<Market> redraws = [] {
        constexpr std::size_t kCount = 6000;
        std::vector<Market> states;
        states.reserve(kCount);
        Market market;
        market.InitModel([](ControlId id) { return DefaultControlValue(id); });
        for (std::size_t i = 0; i < kCount; ++i) {
            for (int tick = 0; tick < kTicksPerRedraw; ++tick)
                market.Tick();
            states.push_back(market);
        }
        return states;
    }();
    return redraws;
}

/// The redraws one after the other, for as long as asked: past the last of Redraws() they start
/// again from the first, their days moved on, so the days never go back.
class RedrawFeed {
public:
    /// Samples the next redraw into `history`.
    void SampleInto(TrendHistory& history) {
        const std::vector<Market>& redraws = Redraws();
        Market market = redraws[next_ % redraws.size()];
        const auto round = static_cast<double>(next_ / redraws.size());
        market.days += round * redraws.back().days;
        ++next_;
        history.Sample(static_cast<std::int64_t>(next_) * kTicksPerRedraw, market);
    }

    /// Fills `history` up to its capacity.
    void Fill(TrendHistory& history) {
        for (std::size_t i = 0; i < history.capacity(); ++i)
            SampleInto(history);
    }

private:
    std::size_t next_ = 0;
};

} // namespace mirl::bench
