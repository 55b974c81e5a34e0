#include "mirl/scenario/scenario_run.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mirl/model/parameter_table.hpp"
#include "mirl/model/value_rule.hpp"

namespace mirl {
namespace {

/// Every variable of the market, bit for bit, for comparing two states.
std::vector<std::uint64_t> Bits(const Market& market) {
    std::vector<std::uint64_t> bits;
    for (const MarketVariable& variable : kMarketVariables) {
        bits.push_back(std::bit_cast<std::uint64_t>(market.*variable.member));
    }
    return bits;
}

/// The run done by hand, as the window does it: InitModel reading the texts, the start values,
/// then before each tick the handlers of the changes due, and after the last tick those made
/// after it.
Market ByHand(const MergedRun& run) {
    Market market;
    market.InitModel(
        [&](ControlId id) { return ValueOf(run.controlTexts[Index(id)], ControlOf(id).minValue); });
    for (const VariableSetting& setting : run.start)
        market.*setting.member = setting.value;
    for (std::int64_t tick = 1; tick <= run.ticks + 1; ++tick) {
        for (const ScheduledChange& change : run.changes) {
            if (change.tick != tick) continue;
            ApplyControlValue(market, change.control,
                              ValueOf(change.text, ControlOf(change.control).minValue));
        }
        if (tick <= run.ticks) market.Tick();
    }
    return market;
}

struct RunCase {
    std::string name;
    MergedRun run;
};

std::vector<RunCase> Runs() {
    std::vector<RunCase> runs;
    MergedRun plain;
    plain.ticks = 300;
    runs.push_back({"the defaults", plain});

    MergedRun started = plain;
    started.controlTexts[Index(ControlId::SgainVm)] = "10";
    started.controlTexts[Index(ControlId::SUk)] = "abc";
    started.start = {{&Market::Rw, 900}, {&Market::P, 25}, {&Market::Rw, 800}};
    runs.push_back({"texts and start values", started});

    MergedRun changed = plain;
    changed.changes = {
        {1, ControlId::SrefVm, "600"},   {2, ControlId::SgainRm, "20"},
        {2, ControlId::SgainRm, "x"},    {150, ControlId::Sw, "300"},
        {151, ControlId::SEp, "250"},    {300, ControlId::SUk, "7"},
        {301, ControlId::SrefVm, "900"},
    };
    runs.push_back({"changes from the first tick to after the last", changed});

    MergedRun empty;
    empty.ticks = 0;
    empty.changes = {{1, ControlId::SrefVm, "900"}};
    runs.push_back({"no tick, a change after it", empty});
    return runs;
}

TEST(ScenarioRunTest, RunsAsTheModelDrivenByHand) {
    for (const RunCase& c : Runs()) {
        SCOPED_TRACE(c.name);
        ScenarioRun run(c.run);
        run.AdvanceTo(c.run.ticks);
        run.ApplyDueChanges();
        EXPECT_EQ(run.ticksDone(), c.run.ticks);
        EXPECT_EQ(Bits(run.market()), Bits(ByHand(c.run)));
    }
}

TEST(ScenarioRunTest, TheStepsOnTheWayDoNotMatter) {
    const MergedRun changed = Runs()[2].run;
    ScenarioRun whole(changed);
    whole.AdvanceTo(changed.ticks);
    const std::vector<std::vector<std::int64_t>> ways = {
        {}, // one tick at a time
        {1, 2, 149, 150, 151, 152, 299},
        {7, 7, 3, 200}, // a tick already done does nothing
    };
    for (const auto& stops : ways) {
        ScenarioRun stepped(changed);
        for (const std::int64_t stop : stops)
            stepped.AdvanceTo(stop);
        while (stepped.ticksDone() < changed.ticks)
            stepped.AdvanceTo(stepped.ticksDone() + 1);
        EXPECT_EQ(Bits(stepped.market()), Bits(whole.market())) << stops.size();
    }
}

// The observer sees the market after each tick, changes applied, as a caller stepping one tick at
// a time would; it is called once a tick, from wherever the run stands.
TEST(ScenarioRunTest, AnObserverSeesTheStateAfterEveryTick) {
    const MergedRun changed = Runs()[2].run;
    std::vector<std::vector<std::uint64_t>> stepped;
    ScenarioRun byOne(changed);
    while (byOne.ticksDone() < changed.ticks) {
        byOne.AdvanceTo(byOne.ticksDone() + 1);
        stepped.push_back(Bits(byOne.market()));
    }
    for (const std::int64_t from : {0, 1, 149, 150, 299}) {
        SCOPED_TRACE(from);
        ScenarioRun run(changed);
        run.AdvanceTo(from);
        struct Observer {
            std::vector<std::vector<std::uint64_t>> observed;
            void Changed(const Market&, std::span<const ScheduledChange>) {}
            void Ticked(const Market& market) { observed.push_back(Bits(market)); }
        } observer;
        run.AdvanceTo(changed.ticks, observer);
        const std::vector<std::vector<std::uint64_t>>& observed = observer.observed;
        EXPECT_EQ(run.ticksDone(), changed.ticks);
        ASSERT_EQ(observed.size(), static_cast<std::size_t>(changed.ticks - from));
        for (std::size_t i = 0; i < observed.size(); ++i) {
            EXPECT_EQ(observed[i], stepped[static_cast<std::size_t>(from) + i]) << i;
        }
    }
}

TEST(ScenarioRunTest, AChangeWaitsForItsTick) {
    MergedRun plan;
    plan.changes = {{5, ControlId::SrefVm, "900"}, {5, ControlId::SgainRm, "20"}};
    ScenarioRun run(plan);
    EXPECT_EQ(run.market().refVm, 500);
    run.AdvanceTo(4);
    EXPECT_EQ(run.market().refVm, 500);
    EXPECT_EQ(run.controlTexts()[Index(ControlId::SrefVm)], "500");
    run.ApplyDueChanges();
    EXPECT_EQ(run.ticksDone(), 4);
    EXPECT_EQ(run.market().refVm, 900);
    EXPECT_EQ(run.market().gainRm, 0.2);
    EXPECT_EQ(run.controlTexts()[Index(ControlId::SrefVm)], "900");
    EXPECT_EQ(run.controlTexts()[Index(ControlId::SgainRm)], "20");
    EXPECT_EQ(run.controlTexts()[Index(ControlId::SUk)], "50");
}

/// What a watcher of a run saw: the ticks, and each group of changes as the ticks seen before it,
/// the controls changed and the reserve reference once they were applied.
struct Watched {
    std::int64_t ticks = 0;
    std::vector<std::pair<std::int64_t, std::vector<ControlId>>> changes;
    std::vector<double> refVmAtChanges;

    void Changed(const Market& market, std::span<const ScheduledChange> applied) {
        std::vector<ControlId> controls;
        for (const ScheduledChange& change : applied)
            controls.push_back(change.control);
        changes.emplace_back(ticks, controls);
        refVmAtChanges.push_back(market.refVm);
    }
    void Ticked(const Market&) { ++ticks; }
};

// A watcher sees every tick once and each tick's changes together, applied, before the tick;
// the run is the same as without one, however it is cut up.
TEST(ScenarioRunTest, AWatcherSeesEveryTickAndEachTicksChangesAtOnce) {
    const MergedRun changed = Runs()[2].run;
    ScenarioRun plain(changed);
    plain.AdvanceTo(changed.ticks);
    for (const std::vector<std::int64_t>& stops :
         {std::vector<std::int64_t>{300}, {1, 149, 150, 300}, {0, 2, 2, 300}}) {
        ScenarioRun run(changed);
        Watched watched;
        for (const std::int64_t stop : stops)
            run.AdvanceTo(stop, watched);
        EXPECT_EQ(watched.ticks, changed.ticks);
        using Group = std::pair<std::int64_t, std::vector<ControlId>>;
        // The change after the last tick waits for ApplyDueChanges.
        EXPECT_EQ(watched.changes,
                  (std::vector<Group>{{0, {ControlId::SrefVm}},
                                      {1, {ControlId::SgainRm, ControlId::SgainRm}},
                                      {149, {ControlId::Sw}},
                                      {150, {ControlId::SEp}},
                                      {299, {ControlId::SUk}}}));
        EXPECT_EQ(watched.refVmAtChanges.front(), 600);
        EXPECT_EQ(Bits(run.market()), Bits(plain.market()));
        const std::span<const ScheduledChange> late = run.ApplyDueChanges();
        ASSERT_EQ(late.size(), 1u);
        EXPECT_EQ(late[0].tick, 301);
        EXPECT_TRUE(run.ApplyDueChanges().empty());
    }
}

} // namespace
} // namespace mirl
