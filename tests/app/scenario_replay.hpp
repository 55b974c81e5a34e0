#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario.hpp"
#include "mirl/scenario/scenario_run.hpp"

namespace mirl::test {

/// Every model variable's bits, so that 0.0 and -0.0 differ and any difference shows.
using MarketBits = std::array<std::uint64_t, kMarketVariables.size()>;

inline MarketBits BitsOf(const Market& market) {
    MarketBits bits{};
    for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
        bits[i] = std::bit_cast<std::uint64_t>(market.*kMarketVariables[i].member);
    }
    return bits;
}

inline MarketBits BitsOf(const EndState& end) {
    MarketBits bits{};
    for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
        bits[i] = std::bit_cast<std::uint64_t>(end.values[i]);
    }
    return bits;
}

/// A scenario run without a window, as the headless runner runs it: the file merged with no
/// options, run to its end, and the changes made after the last tick applied.
inline Market Replay(const Scenario& scenario) {
    const MergedRun run = MergedRunOf(scenario);
    ScenarioRun replay(run);
    replay.AdvanceTo(run.ticks);
    replay.ApplyDueChanges();
    return replay.market();
}

} // namespace mirl::test
