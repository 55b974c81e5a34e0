/*
 * Checks a plan's values, tick count, run count and settle memory, and sizes the window of results
 * waiting for the writer. Each check returns an empty Status when the plan passes, or an error
 * whose text names the numbers at fault. The products are guarded against overflow, so oversized
 * plans are refused instead of wrapping round to a small number.
 */
#include "mirl/sweep/sweep_limits.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "mirl/base/text.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/variable_setting.hpp"

namespace mirl {

namespace {

/// An error about no file: what is wrong.
Error Problem(std::string what) {
    Error error;
    error.what = std::move(what);
    return error;
}

} // namespace

std::int64_t RowWindowRuns(std::size_t measureCount) {
    // The extra value is the slot's ready mark. Three measures take 32 bytes a slot, so 16 MiB
    // hold 524288 runs.
    const std::size_t slotBytes = (measureCount + 1) * sizeof(double);
    return static_cast<std::int64_t>(std::max<std::size_t>(kRowWindowBytes / slotBytes, 1));
}

Status CheckParameterValues(const SweepParameter& parameter) {
    for (const double value : parameter.values) {
        if (parameter.control) {
            const ParameterControl& control = ControlOf(*parameter.control);
            // NaN fails the first test, as it equals nothing, and an infinity fails the range
            // test.
            if (value != std::trunc(value) || value < control.minValue ||
                value > control.maxValue) {
                return Problem("control " + parameter.name + " takes whole numbers from " +
                               std::to_string(control.minValue) + " to " +
                               std::to_string(control.maxValue) + ", not " + ShortestText(value));
            }
        } else if (const std::optional<MarketVariable> variable = VariableOf(parameter.variable)) {
            if (Status checked = CheckStartValue(*variable, value); !checked) return checked;
        }
    }
    return {};
}

Status CheckRunTicks(const SweepPlan& plan) {
    // WindowTicks relies on this: its result is at least 1 and at most the whole run.
    if (plan.base.ticks >= 1) return {};
    return Problem("the runs of a sweep need at least one tick: give --ticks");
}

Status CheckRunCount(std::span<const SweepParameter> parameters) {
    std::int64_t runs = 1;
    std::string counts;
    for (const SweepParameter& parameter : parameters) {
        const auto count = static_cast<std::int64_t>(parameter.values.size());
        counts += (counts.empty() ? "" : " x ") + std::to_string(count);
        // Dividing first avoids overflow. For 1000 x 1000 x 20, the running 1000000 exceeds
        // 10000000 / 20 = 500000, so the product becomes kMostRuns + 1, and further parameters
        // keep it above the limit.
        runs = runs > kMostRuns / count ? kMostRuns + 1 : runs * count;
    }
    if (runs <= kMostRuns) return {};
    return Problem("--vary gives " + counts + " runs, more than the " + std::to_string(kMostRuns) +
                   " a sweep may have");
}

Status CheckSweepMemory(const SweepPlan& plan, RunRange runs, int jobs) {
    std::vector<double Market::*> settled;
    for (const Measure& measure : plan.measures) {
        // A variable counts once however often its settle is asked for, because RunMeasurer keeps
        // one track for each variable.
        if (measure.kind == MeasureKind::Settle &&
            std::find(settled.begin(), settled.end(), measure.variable.member) == settled.end()) {
            settled.push_back(measure.variable.member);
        }
    }
    if (settled.empty()) return {};
    const auto variables = static_cast<std::int64_t>(settled.size());
    // The same bound as the number of threads SweepExecution starts, so --jobs above the run count
    // costs nothing here.
    const std::int64_t atOnce = std::min<std::int64_t>(std::max(jobs, 1), runs.count);
    std::int64_t kept = 0;
    // An overflow counts as too much. 1000000 ticks x 5 variables x 20 runs is exactly the limit
    // and passes; a 21st run at a time is refused.
    if (__builtin_mul_overflow(plan.base.ticks, variables, &kept) ||
        __builtin_mul_overflow(kept, atOnce, &kept) || kept > kMostSettleTicks) {
        const auto plural = [](std::int64_t count, const char* one, const char* many) {
            return std::to_string(count) + " " + (count == 1 ? one : many);
        };
        return Problem(
            "settle keeps every tick of the runs under way, " + std::to_string(kSettleTickBytes) +
            " bytes a tick of each variable: " + plural(plan.base.ticks, "tick", "ticks") + " x " +
            plural(variables, "variable", "variables") + " x " + plural(atOnce, "run", "runs") +
            " at a time is more than the " + std::to_string(kMostSettleTicks) +
            " ticks it may keep; give fewer ticks, settle measures or --jobs");
    }
    return {};
}

} // namespace mirl
