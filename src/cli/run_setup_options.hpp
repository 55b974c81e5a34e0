#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/base/error.hpp"
#include "mirl/base/option_reader.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/scenario/change_selection.hpp"
#include "mirl/scenario/scenario.hpp"

namespace mirl {

/// What the options that say how a run starts, what changes during it and how long it lasts
/// (--scenario, --control, --set, --change and --ticks) have said: read alike by the plain runner
/// and the sweep, each of which puts RunSetupRows in its own table.
struct RunSetup {
    /// What the options say of the run, in the form of a scenario, to merge with the file's.
    Scenario options;
    /// Each change as given, for a message about its tick once the tick count is known.
    std::vector<std::string> changeEchoes;
    /// The changes --drop-change takes out of the scenario file, each with the option as given.
    std::vector<ChangeSelection> drops;
    std::vector<std::string> dropEchoes;
    std::string scenarioPath;

    /// The scenario file of --scenario without the changes --drop-change takes out of it, or an
    /// empty scenario when none is named.
    Result<Scenario> ReadScenario() const;

    /// Takes the changes of every --drop-change out of `file`, the scenario read from `path`;
    /// a --drop-change that finds none there is the error.
    Status DropChanges(Scenario& file, const std::string& path) const;

    /// Refuses a --change outside ticks 1..`last`: the file may give the run another length than
    /// the default, so the ticks of the changes are checked only once it is read.
    Status CheckChangeTicks(std::int64_t last) const;
};

/// The variables of a comma-separated list of names, each named once, for `option`.
Result<std::vector<MarketVariable>> ChosenVariables(std::string_view value,
                                                    std::string_view option);

/// A file name an option takes: any but the empty one.
Status FileName(std::string& path, std::string_view option, std::string_view value);

/// --every K and --vars LIST, read into what `setup` says of the run's rows.
Status ReadEvery(RunSetup& setup, std::string_view value);
Status ReadVars(RunSetup& setup, std::string_view value);

/// The rows of --scenario, --ticks, --control, --change, --set and --drop-change, in that order,
/// filling `setup`.
std::vector<OptionRow> RunSetupRows(RunSetup& setup);

} // namespace mirl
