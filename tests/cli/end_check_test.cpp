/*
 * Checks how CheckEnd compares a recorded end state with a reached one and words the result. The
 * tests start from the same Recorded values, and those that need a difference overwrite some of
 * them by name through IndexOf. Both the verdict and the exact message are compared.
 */
#include "mirl/cli/end_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirl {
namespace {

/// An end after 250 ticks whose values are all different, none of them 0.
EndState Recorded() {
    EndState end;
    end.ticks = 250;
    for (std::size_t i = 0; i < end.values.size(); ++i) {
        // Index 0 holds 0.1 and index 41 holds 4.2, so the recorded number in a message also tells
        // which variable it was read from.
        end.values[i] = 0.1 * static_cast<double>(i + 1);
    }
    return end;
}

// A variable's place in kMarketVariables is also its place in EndState::values. An unknown name
// throws rather than giving an index past the end.
std::size_t IndexOf(std::string_view name) {
    for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
        if (kMarketVariables[i].name == name) return i;
    }
    throw std::out_of_range(std::string(name));
}

TEST(EndCheckTest, IdenticalEndsSaySoWithTheCountAndTheTicks) {
    const EndCheck check = CheckEnd(Recorded(), Recorded());
    EXPECT_TRUE(check.identical);
    EXPECT_EQ(check.message, "all 55 variables identical to the recorded end after 250 ticks");
}

TEST(EndCheckTest, TheFirstDifferenceIsNamedBitForBit) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // The recorded numbers follow from Recorded: Rm at index 1 gives 0.2, P at index 20 gives 2.1.
    // In the second case days is listed first, yet Rm is named because it comes earlier in the
    // table.
    const struct {
        std::string name;
        std::vector<std::pair<std::string_view, double>> reached; ///< values that differ
        std::string message;
    } cases[] = {
        {"one unit in the last place",
         {{"Rk", std::nextafter(0.1 * static_cast<double>(IndexOf("Rk") + 1), kInfinity)}},
         "Rk differs from the recorded end after 250 ticks: recorded 4.2, this run "
         "4.200000000000001 (1 of 55 variables differ)"},
        {"the first in the table's order, whatever the file's",
         {{"days", 1.0}, {"Rm", 7.0}, {"Vw", -3.0}},
         "Rm differs from the recorded end after 250 ticks: recorded 0.2, this run 7 (3 of 55 "
         "variables differ)"},
        {"a value no number",
         {{"P", std::nan("")}},
         "P differs from the recorded end after 250 ticks: recorded 2.1, this run nan (1 of 55 "
         "variables differ)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EndState reached = Recorded();
        for (const auto& [name, value] : c.reached)
            reached.values[IndexOf(name)] = value;
        const EndCheck check = CheckEnd(Recorded(), reached);
        EXPECT_FALSE(check.identical);
        EXPECT_EQ(check.message, c.message);
    }
}

TEST(EndCheckTest, ZeroAndMinusZeroDiffer) {
    EndState recorded = Recorded();
    EndState reached = Recorded();
    // 0.0 == -0.0 holds, so only a comparison that looks at the sign bit sees this difference.
    recorded.values[IndexOf("Qm")] = 0.0;
    reached.values[IndexOf("Qm")] = -0.0;
    const EndCheck check = CheckEnd(recorded, reached);
    EXPECT_FALSE(check.identical);
    EXPECT_EQ(check.message, "Qm differs from the recorded end after 250 ticks: recorded 0, this "
                             "run -0 (1 of 55 variables differ)");
    // With the signs equal again the ends are identical, so nothing else made them differ.
    reached.values[IndexOf("Qm")] = 0.0;
    EXPECT_TRUE(CheckEnd(recorded, reached).identical);
}

} // namespace
} // namespace mirl
