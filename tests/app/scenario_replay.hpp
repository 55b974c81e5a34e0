#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/model/value_rule.hpp"
#include "mirl/scenario/merged_run.hpp"
#include "mirl/scenario/scenario.hpp"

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
/// options, InitModel reading the start texts, the start values set, each change's text read by
/// the value rule and stored just before its tick, and changes at ticks + 1 after the last tick.
inline Market Replay(const Scenario& scenario) {
    const MergedRun run = MergeRun(scenario, Scenario{});
    Market market;
    market.InitModel([&run](ControlId id) {
        return ValueOf(run.controlTexts[Index(id)], ControlOf(id).minValue);
    });
    for (const VariableSetting& setting : run.start) {
        market.*setting.member = setting.value;
    }
    std::size_t next = 0;
    const auto applyDue = [&](std::int64_t tick) {
        for (; next < run.changes.size() && run.changes[next].tick == tick; ++next) {
            const ScheduledChange& change = run.changes[next];
            ApplyControlValue(market, change.control,
                              ValueOf(change.text, ControlOf(change.control).minValue));
        }
    };
    for (std::int64_t tick = 1; tick <= run.ticks; ++tick) {
        applyDue(tick);
        market.Tick();
    }
    applyDue(run.ticks + 1);
    return market;
}

} // namespace mirl::test
