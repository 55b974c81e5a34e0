#include "mirl/sweep/run_measurer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "mirl/scenario/scenario_run.hpp"
#include "mirl/sweep/sweep_plan.hpp"

namespace mirl {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// A variable after each tick of a run, and the days then.
struct Trace {
    std::vector<double> values;
    std::vector<double> days;
};

Trace TraceOf(const MergedRun& run, double Market::*member) {
    Trace trace;
    ScenarioRun scenario(run);
    while (scenario.ticksDone() < run.ticks) {
        scenario.AdvanceTo(scenario.ticksDone() + 1);
        trace.values.push_back(scenario.market().*member);
        trace.days.push_back(scenario.market().days);
    }
    return trace;
}

/// A measure worked out from the trace by its definition, over the last `window` ticks.
double Expected(MeasureKind kind, const Trace& trace, std::size_t window) {
    const std::size_t n = trace.values.size();
    const std::vector<double> last(trace.values.end() - static_cast<std::ptrdiff_t>(window),
                                   trace.values.end());
    const double final = trace.values.back();
    double sum = 0;
    for (const double value : last)
        sum += value;
    const double least = *std::min_element(last.begin(), last.end());
    const double greatest = *std::max_element(last.begin(), last.end());
    switch (kind) {
    case MeasureKind::Final:
        return final;
    case MeasureKind::Mean:
        return sum / static_cast<double>(window);
    case MeasureKind::Min:
        return least;
    case MeasureKind::Max:
        return greatest;
    case MeasureKind::Amplitude:
        return greatest - least;
    case MeasureKind::Settle: {
        // One after the last tick away from the final value, if that is in time for the window.
        std::size_t first = n;
        while (first > 0 && std::fabs(trace.values[first - 1] - final) <= 0.01 * std::fabs(final))
            --first;
        return first <= n - window ? trace.days[first] : kNaN;
    }
    }
    return kNaN;
}

bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

MarketVariable Variable(std::string_view name) {
    return *FindVariable(name);
}

// The measures are those of the run the plain runner makes, tick for tick: the changes on their
// ticks, the window counted in the run's own tick length.
TEST(RunMeasurerTest, MeasuresAreThoseOfTheTicksOfTheRun) {
    MergedRun settling;
    settling.ticks = 30000;
    MergedRun changed = settling;
    changed.changes = {{1, ControlId::SrefVm, "700"},
                       {24000, ControlId::SgainVm, "5"},
                       {29999, ControlId::SUk, "80"}};
    MergedRun longTicks = settling;
    longTicks.ticks = 3000;
    longTicks.start = {{&Market::dt, 0.01}};

    const struct {
        const char* name;
        MergedRun run;
        std::optional<double> windowDays;
    } cases[] = {
        {"the defaults, the last tenth", settling, std::nullopt},
        {"changes inside and before the window, 2.5 days", changed, 2.5},
        {"ticks of 0.01 days, a 4-day window", longTicks, 4},
    };
    std::vector<Measure> measures;
    for (const char* name : {"Vm", "P", "Rk"}) {
        for (const MeasureKindName& kind : kMeasureKinds) {
            measures.push_back({kind.kind, Variable(name)});
        }
    }
    measures.push_back({MeasureKind::Final, Variable("days")});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunMeasurer measurer(measures, c.windowDays);
        std::vector<double> measured(measures.size());
        std::atomic<std::int64_t> ticks{0};
        ASSERT_TRUE(measurer.Run(
            c.run, measured, [] { return false; }, &ticks));
        EXPECT_EQ(ticks.load(), c.run.ticks);
        const double dt = ScenarioRun(c.run).market().dt;
        const auto window = static_cast<std::size_t>(WindowTicks(c.windowDays, c.run.ticks, dt));
        std::map<std::string_view, Trace> traces;
        for (std::size_t m = 0; m < measures.size(); ++m) {
            const MarketVariable& variable = measures[m].variable;
            if (!traces.contains(variable.name))
                traces[variable.name] = TraceOf(c.run, variable.member);
            const Trace& trace = traces[variable.name];
            EXPECT_PRED2(Same, measured[m], Expected(measures[m].kind, trace, window))
                << MeasureName(measures[m]);
        }
    }
}

// Settle is reported for some of these runs and not for others, so the comparison above sees
// both; a measurer used again gives what a new one gives.
TEST(RunMeasurerTest, AMeasurerUsedAgainGivesWhatANewOneGives) {
    const std::vector<Measure> measures{{MeasureKind::Settle, Variable("Vm")},
                                        {MeasureKind::Mean, Variable("Vm")}};
    RunMeasurer reused(measures, std::nullopt);
    for (const std::int64_t ticks : {40000, 2000, 40000}) {
        MergedRun run;
        run.ticks = ticks;
        std::vector<double> again(2);
        std::vector<double> fresh(2);
        ASSERT_TRUE(reused.Run(run, again, [] { return false; }));
        ASSERT_TRUE(RunMeasurer(measures, std::nullopt).Run(run, fresh, [] { return false; }));
        EXPECT_PRED2(Same, again[0], fresh[0]) << ticks;
        EXPECT_EQ(again[1], fresh[1]) << ticks;
    }
}

// Asked between stretches of at most kStride ticks, a stop is obeyed before the next stretch.
TEST(RunMeasurerTest, StopsBetweenStretches) {
    MergedRun run;
    run.ticks = 10 * RunMeasurer::kStride;
    const std::vector<Measure> measures{{MeasureKind::Mean, Variable("Vm")}};
    RunMeasurer measurer(measures, std::nullopt);
    std::vector<double> out(1, -1);
    int asked = 0;
    std::atomic<std::int64_t> ticks{0};
    EXPECT_FALSE(measurer.Run(
        run, out, [&] { return ++asked == 3; }, &ticks));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(ticks.load(), 2 * RunMeasurer::kStride);
    EXPECT_EQ(out[0], -1);
}

} // namespace
} // namespace mirl
