#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mirl/model/extended.hpp"
#include "model_test_support.hpp"

// A long run must give the same state to the last bit in every build (optimised, debug,
// sanitized): each model expression is evaluated as written, with extended intermediates and one
// rounding when stored. The stored hashes cover the bit patterns of all the market's doubles.

namespace mirl {
namespace {

constexpr int kTicks = 1'000'000;

/// FNV-1a over the bit patterns of every double of the market, in kMarketVariables order.
std::uint64_t StateHash(const Market& market) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const MarketVariable& variable : kMarketVariables) {
        const auto bits = std::bit_cast<std::uint64_t>(market.*variable.member);
        for (int shift = 0; shift < 64; shift += 8) {
            hash ^= (bits >> shift) & 0xffu;
            hash *= 0x100000001b3u;
        }
    }
    return hash;
}

std::string Describe(const Market& market) {
    std::string text;
    char line[64];
    for (const MarketVariable& variable : kMarketVariables) {
        std::snprintf(line, sizeof line, "%s=%a ", std::string(variable.name).c_str(),
                      market.*variable.member);
        text += line;
    }
    return text;
}

/// A control change handed to the change handler before the given tick.
struct Change {
    int beforeTick;
    ControlId control;
    std::int32_t value;
};

struct Scenario {
    std::string name;
    std::vector<Change> changes; ///< ordered by tick
    std::uint64_t expectedHash;
};

void PrintTo(const Scenario& scenario, std::ostream* os) {
    *os << scenario.name;
}

class Determinism : public ::testing::TestWithParam<Scenario> {};

TEST_P(Determinism, MillionTicksGiveTheStoredState) {
    if constexpr (!kExtendedIsX87) {
        GTEST_SKIP() << "the stored hashes were computed with x87 extended intermediates";
    }
    const Scenario& scenario = GetParam();
    Market market = test::StartMarket();
    auto next = scenario.changes.begin();
    for (int tick = 1; tick <= kTicks; ++tick) {
        for (; next != scenario.changes.end() && next->beforeTick == tick; ++next) {
            ApplyControlValue(market, next->control, next->value);
        }
        market.Tick();
    }
    ASSERT_EQ(next, scenario.changes.end()) << "changes must be ordered by tick";

    for (const MarketVariable& variable : kMarketVariables) {
        EXPECT_TRUE(std::isfinite(market.*variable.member)) << variable.name;
    }
    // Nothing lowers the fund below its reference, so no investment ever flows.
    EXPECT_EQ(market.Fm, 1000.0);
    EXPECT_EQ(market.invFm, 0.0);
    EXPECT_EQ(StateHash(market), scenario.expectedHash)
        << std::hex << "actual hash 0x" << StateHash(market) << "\n"
        << Describe(market);
}

INSTANTIATE_TEST_SUITE_P(Runs, Determinism,
                         ::testing::Values(Scenario{"defaults", {}, 0x7a16d5f93dd28661u},
                                           Scenario{"parameter_changes",
                                                    {
                                                        {50'000, ControlId::SgainRm, 51},
                                                        {100'000, ControlId::Sw, 300},
                                                        {150'000, ControlId::SEp, 100},
                                                        {200'000, ControlId::SrefVm, 2000},
                                                        {300'000, ControlId::SUk, 120},
                                                        {400'000, ControlId::SrefRw, 3000},
                                                        {450'000, ControlId::SgainVw, 5},
                                                        {500'000, ControlId::SGainVk, 10},
                                                        {600'000, ControlId::SUw, 200},
                                                        {700'000, ControlId::SrefVk, 1000},
                                                        {800'000, ControlId::SgainRw, 200},
                                                        {900'000, ControlId::SrefRk, 401},
                                                        {900'000, ControlId::SgainRk, 50},
                                                        {950'000, ControlId::SgainVm, 1},
                                                    },
                                                    0x28418aa95db6a1d7u}),
                         [](const ::testing::TestParamInfo<Scenario>& param) {
                             return param.param.name;
                         });

} // namespace
} // namespace mirl
