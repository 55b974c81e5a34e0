// The summary line of a pair of runs: identical, or where they first part and how.
#include "mirl/compare/parting_text.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "mirl/model/market_variables.hpp"

namespace mirl {
namespace {

// The position of a variable in kMarketVariables, which is how a Parting refers to it. A name that
// isn't in the table gives 0, the same as the first variable, so cases must use names that are.
std::size_t IndexOf(const char* name) {
    for (std::size_t v = 0; v < kMarketVariables.size(); ++v) {
        if (kMarketVariables[v].name == name) return v;
    }
    return 0;
}

TEST(PartingText, SaysIdenticalOrWhereAndHowThePairParts) {
    // A Parting's first two numbers are indices into these names: {0, 2} pairs 'Class session'
    // with 'third'.
    const std::vector<std::string> names{"Class session", "without the change", "third"};
    const struct {
        const char* name;
        // In order: the two runs, the step, the day, the variable and its value in each run. With
        // no step the runs are identical, and only then does the text give the number of steps
        // compared; step 0 reads "at the start".
        Parting parting;
        std::int64_t steps;
        const char* text;
    } cases[] = {
        {"identical",
         {0, 1, std::nullopt},
         41873,
         "'Class session' and 'without the change' are identical over 41873 steps"},
        {"one step",
         {0, 2, std::nullopt},
         1,
         "'Class session' and 'third' are identical over 1 step"},
        {"after a step",
         {0, 1, 20001, 20.000999999999294, IndexOf("w"), 250, 200},
         30000,
         "'Class session' and 'without the change' first differ after step 20001 (day "
         "20.000999999999294): w is 250 in 'Class session' and 200 in 'without the change'"},
        {"at the start",
         {1, 2, 0, 0, IndexOf("Rw"), 500, 0.1},
         10,
         "'without the change' and 'third' first differ at the start (day 0): Rw is 500 in "
         "'without the change' and 0.1 in 'third'"},
        {"signed zeros",
         {0, 2, 7, 0.007, IndexOf("errVm"), -0.0, 0.0},
         10,
         "'Class session' and 'third' first differ after step 7 (day 0.007): errVm is -0 in "
         "'Class session' and 0 in 'third'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PartingText(c.parting, names, c.steps), c.text);
    }
}

} // namespace
} // namespace mirl
