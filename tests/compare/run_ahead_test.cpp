// A run kept ahead of a live market: sampled after the first tick and every 50th after it, as the
// window samples its own market at the dashboard's redraws, in the state the run has there; on
// past its scenario's end; its changes counted as they are applied.
#include "mirl/compare/run_ahead.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/scenario_run.hpp"

namespace mirl {
namespace {

struct Sample {
    std::int64_t ticks;
    Market market;
};

TEST(RunAhead, IsSampledWhereTheWindowRedraws) {
    // Ticks counted by the redraw hook of a market run as the window runs it.
    std::vector<std::int64_t> redraws;
    {
        struct Context {
            std::vector<std::int64_t>* redraws;
            std::int64_t tick = 0;
        } context{&redraws};
        Market market;
        market.InitModel([](ControlId id) { return DefaultControlValue(id); });
        for (context.tick = 1; context.tick <= 260; ++context.tick) {
            market.Tick({[](void* c) {
                             auto& self = *static_cast<Context*>(c);
                             self.redraws->push_back(self.tick);
                         },
                         &context});
        }
    }
    ASSERT_EQ(redraws, (std::vector<std::int64_t>{1, 51, 101, 151, 201, 251}));

    MergedRun run;
    run.ticks = 100; // the scenario's length: the run goes on past it
    run.changes = {
        {40, ControlId::Sw, "250"}, {40, ControlId::SEp, "300"}, {101, ControlId::SrefVm, "800"}};
    RunAhead ahead(run);
    std::vector<Sample> samples;
    const auto keep = [&](std::int64_t ticks, const Market& market) {
        samples.push_back({ticks, market});
    };
    ahead.RunTo(60, keep);
    EXPECT_EQ(ahead.applied().size(), 2u);
    ahead.RunTo(60, keep); // nothing more to do
    ahead.RunTo(260, keep);
    EXPECT_EQ(ahead.ticksDone(), 260);
    EXPECT_EQ(ahead.applied().size(), 3u);
    ASSERT_EQ(samples.size(), redraws.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(samples[i].ticks);
        EXPECT_EQ(samples[i].ticks, redraws[i]);
        ScenarioRun alone(run);
        alone.AdvanceTo(samples[i].ticks);
        EXPECT_EQ(samples[i].market.Vm, alone.market().Vm);
        EXPECT_EQ(samples[i].market.days, alone.market().days);
        EXPECT_EQ(samples[i].market.w, alone.market().w);
    }
    EXPECT_EQ(samples.back().market.refVm, 800);
}

} // namespace
} // namespace mirl
