#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mirl/model/control_id.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/scenario/scheduled_change.hpp"
#include "mirl/scenario/variable_setting.hpp"

namespace mirl {

/// Everything one run of the headless runner needs; the defaults are a plain run of 1000 ticks
/// that prints every variable after the last one.
struct RunSettings {
    std::int64_t ticks = 1000;
    /// The text each control holds when the program starts, indexed by ControlId.
    std::array<std::string, kControlCount> controlTexts = DefaultControlTexts();
    /// Ordered by tick; changes at one tick keep the order they were given in.
    std::vector<ScheduledChange> changes;
    std::vector<VariableSetting> variableSettings;
    /// Print a row after every `every`-th tick; 0 prints only after the last tick.
    std::int64_t every = 0;
    /// The variables printed after the tick and days columns.
    std::vector<MarketVariable> columns{kMarketVariables.begin(), kMarketVariables.end()};
    /// The CSV file; empty writes to standard output.
    std::string outputPath;
    /// The PNG file of the dashboard after the last tick; empty draws none.
    std::string picturePath;
    int clientWidth = 1024; ///< pixels
    int clientHeight = 768; ///< pixels; also the client height InitModel records

    static std::array<std::string, kControlCount> DefaultControlTexts();
};

} // namespace mirl
