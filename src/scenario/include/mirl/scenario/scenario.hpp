#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mirl/model/control_id.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/scenario/scheduled_change.hpp"
#include "mirl/scenario/variable_setting.hpp"

namespace mirl {

/// How long a scenario runs and what it prints; each setting is optional.
struct RunOptions {
    /// Ticks to run, >= 1; 0 only where MergeScenarios keeps the length of a recording that
    /// ended before its first tick.
    std::optional<std::int64_t> ticks;
    std::optional<std::int64_t> every;               ///< print after every `every`-th tick, >= 1
    std::optional<std::vector<MarketVariable>> vars; ///< the variables printed, in this order
};

/// The market at the end of a run: every model variable after the given number of ticks.
struct EndState {
    std::int64_t ticks = 0;                               ///< ticks run, >= 0
    std::array<double, kMarketVariables.size()> values{}; ///< indexed like kMarketVariables

    /// The market's variables now, after `ticks` ticks.
    static EndState Of(const Market& market, std::int64_t ticks);
};

/// Where a scenario read from a file held its parts, for a fault found only once the file has
/// met the runner's options (MergeScenarios): the file as the user named it, and the line and
/// column of each control's text (0 where the file gives none).
struct ScenarioSource {
    struct Place {
        std::uint32_t line = 0;
        std::uint32_t column = 0;
    };
    std::string file;
    std::array<Place, kControlCount> controlTexts{};
};

/// Most changes a scenario holds. A class session records a few a minute; 100,000 is an arrow
/// key held down for most of an hour.
inline constexpr std::size_t kMostChanges = 100'000;

/// Most bytes a scenario file holds. A recording of kMostChanges changes takes some 7 MB; the rest
/// leaves room for comments and long texts. toml++ takes up to 36 times the size of what it
/// reads, so the cap bounds the reader's memory.
inline constexpr std::size_t kLargestScenarioFile = std::size_t{16} << 20U;

/// A scenario: the texts the controls hold at start, the variables set before the first tick,
/// the control changes during the run, how long it runs and, for a recorded run, how it ended.
struct Scenario {
    std::optional<std::string> title;
    std::optional<std::string> description;
    /// The text each control holds at start, indexed by ControlId; none keeps the default.
    std::array<std::optional<std::string>, kControlCount> controls;
    /// Set after InitModel, before the first tick, in this order.
    std::vector<VariableSetting> start;
    /// Ordered by tick; changes at one tick apply in this order.
    std::vector<ScheduledChange> changes;
    RunOptions run;
    std::optional<EndState> end;
    /// Set by the reader of a file; none for a scenario made otherwise.
    std::optional<ScenarioSource> source;
};

} // namespace mirl
