/*
 * Turns a list of swept parameters into numbered runs. A name resolves to either a control or a
 * market variable, and the product of the value counts gives the number of runs. A run number
 * counted from 0 is decoded into one value per parameter, which is laid over a copy of the plan's
 * base. Separate arithmetic sizes a window in ticks and splits the runs into shards.
 */
#include "mirl/sweep/sweep_plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mirl/base/name_suggestion.hpp"
#include "mirl/base/text.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/variable_setting.hpp"

namespace mirl {

// Controls are looked up first, so a name known to both tables means the control. The values are
// left for the caller to fill.
Result<SweepParameter> ParameterNamed(std::string_view name, std::string_view context) {
    SweepParameter parameter;
    parameter.name = std::string(name);
    if (const std::optional<ControlId> control = FindControl(name)) {
        const ParameterControl& table = ControlOf(*control);
        if (!table.readAtStart) {
            return Error(std::string(table.name) +
                         " is not read at start, so its text changes nothing (vary the "
                         "variable " +
                         std::string(VariableOf(table.variable)->name) + " instead)" +
                         std::string(context));
        }
        parameter.control = control;
    } else if (const std::optional<MarketVariable> variable = FindVariable(name)) {
        parameter.variable = variable->member;
    } else {
        return Error(UnknownName("control or variable", name, ParameterNames(), context));
    }
    return parameter;
}

std::int64_t RunCount(std::span<const SweepParameter> parameters) {
    // With no parameters the product stays 1: the base run alone.
    std::int64_t runs = 1;
    for (const SweepParameter& parameter : parameters) {
        runs *= static_cast<std::int64_t>(parameter.values.size());
    }
    return runs;
}

// Reads `run` as a mixed-radix number whose last parameter varies fastest. With 2 and 3 values,
// run 4 gives index 4 / 3 % 2 = 1, then 4 % 3 = 1. Every value list used here must be non-empty.
std::size_t ValueIndex(std::span<const SweepParameter> parameters, std::int64_t run,
                       std::size_t parameter) {
    std::int64_t rest = run;
    for (std::size_t p = parameters.size(); p-- > parameter + 1;) {
        rest /= static_cast<std::int64_t>(parameters[p].values.size());
    }
    return static_cast<std::size_t>(rest %
                                    static_cast<std::int64_t>(parameters[parameter].values.size()));
}

std::string ControlText(double value) {
    // The cast drops any fraction: 2.9 becomes "2".
    return std::to_string(static_cast<std::int64_t>(value));
}

MergedRun SweepRun(const SweepPlan& plan, std::int64_t run) {
    MergedRun merged = plan.base;
    for (std::size_t p = 0; p < plan.parameters.size(); ++p) {
        const SweepParameter& parameter = plan.parameters[p];
        const double value = parameter.values[ValueIndex(plan.parameters, run, p)];
        if (parameter.control) {
            merged.controlTexts[Index(*parameter.control)] = ControlText(value);
        } else {
            // As --set over a scenario file's [start]: the value replaces any other for it.
            std::erase_if(merged.start, [&](const VariableSetting& setting) {
                return setting.member == parameter.variable;
            });
            merged.start.push_back({parameter.variable, value});
        }
    }
    return merged;
}

std::int64_t WindowTicks(std::optional<double> windowDays, std::int64_t ticks, double dt) {
    if (ticks < 1) return 0;
    // A tenth of the ticks, rounded up: 25 gives 3.
    if (!windowDays) return (ticks + 9) / 10;
    const double window = std::round(*windowDays / dt);
    // Negated so that NaN also ends here; both bounds are tested before the cast.
    if (!(window >= 1)) return 1;
    if (window >= static_cast<double>(ticks)) return ticks;
    return static_cast<std::int64_t>(window);
}

// `shard` counts from 1. Neighbours share a boundary, leaving no gap or overlap: 10 runs in 3
// shards split 3, 3, 4.
RunRange ShardRange(std::int64_t runs, std::int64_t shard, std::int64_t shards) {
    const std::int64_t first = runs * (shard - 1) / shards;
    const std::int64_t end = runs * shard / shards;
    return {first, end - first};
}

} // namespace mirl
