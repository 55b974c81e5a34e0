/*
 * Checks which start values CheckStartValue accepts: P and dt must be above zero, while the other
 * variables tried here may be zero or negative.
 */
#include "mirl/scenario/variable_setting.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace mirl {
namespace {

struct StartValueCase {
    std::string_view variable;
    double value;
    std::string error; ///< empty when the value will do
};

TEST(VariableSettingTest, TheVariablesTheModelDividesByMustBePositive) {
    // The limit is zero itself, with no tolerance: the smallest subnormal double passes, while
    // -0.0 is refused and keeps its sign in the message.
    const StartValueCase cases[] = {
        {"P", 1, ""},
        {"P", std::numeric_limits<double>::denorm_min(), ""},
        {"dt", 1e-9, ""},
        {"P", 0, "P must be positive (the model divides by it), not 0"},
        {"P", -0.0, "P must be positive (the model divides by it), not -0"},
        {"P", -2.5, "P must be positive (the model divides by it), not -2.5"},
        {"dt", 0, "dt must be positive (the model divides by it), not 0"},
        {"dt", -1e-3, "dt must be positive (the model divides by it), not -0.001"},
        // Other variables may be 0 or below.
        {"Vm", -1, ""},
        {"Rm", 0, ""},
        {"w", -0.0, ""},
    };
    for (const StartValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " = " + std::to_string(c.value));
        // FindVariable's result is dereferenced unchecked, so the table may only name variables it
        // finds.
        const Status checked = CheckStartValue(*FindVariable(c.variable), c.value);
        EXPECT_EQ(checked ? "" : checked.error().what, c.error);
    }
}

} // namespace
} // namespace mirl
