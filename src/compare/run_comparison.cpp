/*
 * Advances several runs to the same steps and records for each pair the first compared state in
 * which they differ. The constructor lists the pairs and compares the starts; AdvanceTo then mixes
 * long plain stretches with single steps that end in ComparePairs. ticksDone_ has to be updated
 * before ComparePairs, which stores it as the parting's step.
 */
#include "mirl/compare/run_comparison.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "mirl/model/market_variables.hpp"

namespace mirl {

RunComparison::RunComparison(std::span<const MergedRun> runs) {
    runs_.reserve(runs.size());
    for (const MergedRun& run : runs)
        runs_.emplace_back(run);
    for (std::size_t a = 0; a < runs_.size(); ++a) {
        for (std::size_t b = a + 1; b < runs_.size(); ++b)
            partings_.push_back({a, b, std::nullopt});
    }
    ComparePairs();
}

std::int64_t RunComparison::NextChangeTick() const {
    std::int64_t next = ChangeSchedule::kNoMoreChanges;
    for (const ScenarioRun& run : runs_)
        next = std::min(next, run.nextChangeTick());
    return next;
}

void RunComparison::AdvanceTo(std::int64_t tick) {
    while (ticksDone_ < tick) {
        const std::int64_t next = NextChangeTick();
        // With 10 ticks done, a next of 11 means a change just before tick 11, so that tick runs
        // alone; a next of 50 lets the runs go on to 49, or to tick if that is lower.
        if (next <= ticksDone_ + 1) {
            // A change comes before the next tick: one step, then the pairs are compared.
            for (ScenarioRun& run : runs_)
                run.AdvanceTo(ticksDone_ + 1);
            ++ticksDone_;
            ComparePairs();
            continue;
        }
        // Plain ticks up to the step before the next change: no pair can part on the way.
        const std::int64_t stop = std::min(tick, next - 1);
        for (ScenarioRun& run : runs_)
            run.AdvanceTo(stop);
        ticksDone_ = stop;
    }
}

void RunComparison::ComparePairs() {
    for (Parting& parting : partings_) {
        if (parting.step) continue;
        const Market& first = runs_[parting.first].market();
        const Market& second = runs_[parting.second].market();
        for (std::size_t v = 0; v < kMarketVariables.size(); ++v) {
            const double a = first.*kMarketVariables[v].member;
            const double b = second.*kMarketVariables[v].member;
            // Comparing bits tells 0.0 from -0.0 and takes NaNs with the same bits as equal; == on
            // the doubles would do neither.
            if (std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b)) continue;
            parting.step = ticksDone_;
            parting.day = first.days;
            parting.variable = v;
            parting.firstValue = a;
            parting.secondValue = b;
            break;
        }
    }
}

} // namespace mirl
