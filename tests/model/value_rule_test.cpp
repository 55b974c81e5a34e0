/*
 * Runs table-driven checks on the rules that turn the text of a control into a number and back.
 * ValueOf reads a text, StepValue moves a number by an increment, StepText does the same from text
 * to text, and TextOnLeave answers with a corrected text or nothing. The first three parts test
 * the reading, stepping and leaving rules with single calls. The last part chains them into
 * scripts of user actions, where each action starts from the text and the Market that the one
 * before left behind. Ranges and increments for the leave rule and the scripts come from
 * ControlOf, so the expected values there depend on the control table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mirl/model/value_rule.hpp"
#include "model_test_support.hpp"

namespace mirl {
namespace {

// Both ends of the 32-bit range serve as expected readings and as operands that would overflow in
// plain 32-bit arithmetic.
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// The value rule, read with two minimums, 7 and -3: a text that is no number reads as each.
struct ValueCase {
    // A view is enough because the cases below are built from string literals, which live as long
    // as the program.
    std::string_view text;
    // Holds no value when the reading must fall back, so that a real 0 and "no number" stay
    // distinct.
    std::optional<std::int32_t> number; ///< the value when the text is a whole number
};

// GoogleTest finds this through the namespace of the argument type, so it has to stay beside
// ValueCase. Without it a failing case would be described by its raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ValueRule : public ::testing::TestWithParam<ValueCase> {};

// Two minimums are needed because one alone can hide a wrong reading: "007" gives 7, which with
// the minimum 7 looks just like the fallback, and only the run with -3 tells them apart. They also
// show that ValueOf does not clamp: "-5" stays -5 although it lies below both.
TEST_P(ValueRule, ReadsWholeNumbersAndFallsBackToTheMinimum) {
    const ValueCase& c = GetParam();
    for (const std::int32_t minValue : {7, -3}) {
        EXPECT_EQ(ValueOf(c.text, minValue), c.number.value_or(minValue)) << '"' << c.text << '"';
    }
}

// A number is one optional sign followed by ASCII digits and nothing else, so spaces, separators,
// exponents, prefixes and a second sign all lead to the minimum. Leading zeros do not count
// towards the size: the twenty characters of "00000000002147483647" still give the largest value.
// One step beyond either end is no number at all, neither clamped nor wrapped; "4294967296" is
// there because it would wrap to 0 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValueRule,
    ::testing::Values(ValueCase{"", std::nullopt}, ValueCase{"+", std::nullopt},
                      ValueCase{"-", std::nullopt}, ValueCase{"12", 12}, ValueCase{"+12", 12},
                      ValueCase{"-5", -5}, ValueCase{"0", 0}, ValueCase{"-0", 0},
                      ValueCase{"007", 7}, ValueCase{"00000000002147483647", kInt32Max},
                      ValueCase{"2,5", std::nullopt}, ValueCase{"2.5", std::nullopt},
                      ValueCase{"2.", std::nullopt}, ValueCase{".5", std::nullopt},
                      ValueCase{" 12", std::nullopt}, ValueCase{"12 ", std::nullopt},
                      ValueCase{"12a", std::nullopt}, ValueCase{"a12", std::nullopt},
                      ValueCase{"1e3", std::nullopt}, ValueCase{"0x10", std::nullopt},
                      ValueCase{"$10", std::nullopt}, ValueCase{"+-5", std::nullopt},
                      ValueCase{"--5", std::nullopt}, ValueCase{"5-", std::nullopt},
                      ValueCase{"1 000", std::nullopt}, ValueCase{"\xd9\xa1\xd9\xa2", std::nullopt},
                      ValueCase{"2147483647", kInt32Max}, ValueCase{"+2147483647", kInt32Max},
                      ValueCase{"2147483648", std::nullopt}, ValueCase{"-2147483648", kInt32Min},
                      ValueCase{"-2147483649", std::nullopt}, ValueCase{"4294967296", std::nullopt},
                      ValueCase{"99999999999999999999", std::nullopt},
                      ValueCase{"-99999999999999999999", std::nullopt}));

// A plain TEST may share the name ValueRule because the parameterized cases are registered under
// "Texts/ValueRule".
TEST(ValueRule, ReadsAnOverlongTextAsTheMinimum) {
    // 2000 nines exceed every built-in integer type, so the reading must notice the overflow while
    // it goes through the digits.
    EXPECT_EQ(ValueOf(std::string(2000, '9'), 1), 1);
    // The same length of 2000 characters, but the value is 5: length alone is no reason to fall
    // back.
    EXPECT_EQ(ValueOf(std::string(1999, '0') + "5", 1), 5);
}

// Arrow steps, which never overflow even at the ends of the 32-bit range.
struct StepCase {
    // May lie outside the range, as a typed number can before the control is left.
    std::int32_t value;
    std::int32_t increment;
    std::int32_t minValue;
    std::int32_t maxValue;
    // Gives the direction; the increments in the table are all positive.
    bool up;
    std::int32_t expected;
};

// Prints the case as a sum, such as "401 + 100 in 1..500", so that a failure can be checked by
// hand.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.value << (c.up ? " + " : " - ") << c.increment << " in " << c.minValue << ".."
        << c.maxValue;
}

class ArrowStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ArrowStep, AddsOrSubtractsTheIncrementWithinTheRange) {
    const StepCase& c = GetParam();
    EXPECT_EQ(StepValue(c.value, c.increment, c.minValue, c.maxValue, c.up), c.expected);
}

// The step is taken from the value as it is, and only the result is clamped. From -5 up by 10 in
// 1..200 gives 5; clamping first would give 11. From 250 down by 1 in 1..100 gives 249 and so 100,
// not 99. An ordinary step past a bound lands on it: 401 + 100 = 501 becomes 500. The cases at the
// ends of the 32-bit range need a wider intermediate or a check before adding, while the last two
// have exact results, -1 and 0, that must not be clamped.
INSTANTIATE_TEST_SUITE_P(
    Steps, ArrowStep,
    ::testing::Values(StepCase{1, 100, 1, 500, true, 101}, StepCase{401, 100, 1, 500, true, 500},
                      StepCase{500, 100, 1, 500, true, 500}, StepCase{100, 100, 1, 500, false, 1},
                      StepCase{195, 10, 1, 200, true, 200}, StepCase{-5, 10, 1, 200, false, 1},
                      StepCase{-5, 10, 1, 200, true, 5}, StepCase{250, 1, 1, 100, false, 100},
                      StepCase{kInt32Max, 100, 1, 500, true, 500},
                      StepCase{kInt32Min, 100, 1, 500, false, 1},
                      StepCase{kInt32Max, kInt32Max, kInt32Min, kInt32Max, true, kInt32Max},
                      StepCase{kInt32Max - 5, 10, kInt32Min, kInt32Max, true, kInt32Max},
                      StepCase{kInt32Min, kInt32Max, kInt32Min, kInt32Max, false, kInt32Min},
                      StepCase{kInt32Min + 5, 10, kInt32Min, kInt32Max, false, kInt32Min},
                      StepCase{kInt32Min, kInt32Max, kInt32Min, kInt32Max, true, -1},
                      StepCase{kInt32Max, kInt32Max, kInt32Min, kInt32Max, false, 0}));

// The leave rule: a number outside the range becomes the nearer bound; anything else stays.
struct LeaveCase {
    // Selects the range to test against, which the test looks up in the control table.
    ControlId control;
    std::string_view text;
    // The text that replaces the old one, or no value when the text must stay as typed.
    std::optional<std::string_view> becomes;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << ControlOf(c.control).name << " \"" << c.text << '"';
}

class LeaveRule : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveRule, ReplacesOnlyNumbersOutsideTheRange) {
    const LeaveCase& c = GetParam();
    const ParameterControl& control = ControlOf(c.control);
    // The same two bounds reach TextOnLeave as in the program's table, so a changed range there
    // calls for changed cases below.
    const std::optional<std::string> text = TextOnLeave(c.text, control.minValue, control.maxValue);
    if (c.becomes) {
        // The expected text is wrapped in an optional, so that a missing answer fails the
        // comparison instead of being dereferenced.
        EXPECT_EQ(text, std::optional<std::string>{std::string(*c.becomes)})
            << control.name << " \"" << c.text << '"';
    } else {
        EXPECT_EQ(text, std::nullopt) << control.name << " \"" << c.text << '"';
    }
}

// The bounds themselves are in range: "100" stays for SgainVm and "101" becomes "100". A number in
// range keeps its spelling, so "007" and "+0500" are not rewritten, while "+0501" reads as 501 and
// becomes "500". "2147483648" stays although it looks too large, because it does not fit 32 bits
// and is therefore no number; "2147483647" does fit and becomes "500".
INSTANTIATE_TEST_SUITE_P(Texts, LeaveRule,
                         ::testing::Values(LeaveCase{ControlId::SgainVm, "250", "100"},
                                           LeaveCase{ControlId::SgainVm, "100", std::nullopt},
                                           LeaveCase{ControlId::SgainVm, "101", "100"},
                                           LeaveCase{ControlId::SUk, "-5", "1"},
                                           LeaveCase{ControlId::SUk, "0", "1"},
                                           LeaveCase{ControlId::SUk, "1", std::nullopt},
                                           LeaveCase{ControlId::SUk, "-", std::nullopt},
                                           LeaveCase{ControlId::SgainVw, "2,5", std::nullopt},
                                           LeaveCase{ControlId::SgainVw, "2.5", std::nullopt},
                                           LeaveCase{ControlId::SgainVw, "", std::nullopt},
                                           LeaveCase{ControlId::SgainVw, "007", std::nullopt},
                                           LeaveCase{ControlId::SrefVm, "50", "100"},
                                           LeaveCase{ControlId::SrefVm, "100000", std::nullopt},
                                           LeaveCase{ControlId::SrefVm, "100001", "100000"},
                                           LeaveCase{ControlId::SrefRk, "2147483647", "500"},
                                           LeaveCase{ControlId::SrefRk, "-2147483648", "1"},
                                           LeaveCase{ControlId::SrefRk, "2147483648", std::nullopt},
                                           LeaveCase{ControlId::SrefRk, "+0500", std::nullopt},
                                           LeaveCase{ControlId::SrefRk, "+0501", "500"}));

// What the user does to one control, and what follows: the text, the model variable and whether
// the change event (and so the change handler) ran. The event runs once for every change of the
// text and not at all when the text stays as it was. Whether leaving changes the text is what the
// leave rule reports (a new text, or nothing); a keystroke or a step gives the whole new text,
// which the edit compares with the one it holds. The handler runs only on the event, so a wrong
// report shows in the model variable too (the reserve gain stores its start value 50 until the
// handler stores a hundredth).
struct Action {
    enum Kind { Type, Up, Down, Leave } kind;
    std::string_view typed; ///< the whole text after a keystroke (Type only)
    std::string_view text;  ///< the text afterwards
    double variable;        ///< the model variable afterwards
    bool changeEvent;
};

// One run on one control. The actions build on each other, so inserting or removing one changes
// what the later ones must expect.
struct Script {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    std::string name;
    ControlId control;
    std::string_view startText;
    // Must equal what StartMarket stores for this control; the test checks this before the first
    // action.
    double startVariable;
    std::vector<Action> actions;
};

void PrintTo(const Script& script, std::ostream* os) {
    *os << script.name;
}

class ControlScript : public ::testing::TestWithParam<Script> {};

// The test plays the part of the edit control itself: it holds the text, decides whether the
// change event occurs and calls the handler's work, ApplyControlValue, only then.
TEST_P(ControlScript, TextValueAndHandlerFollowTheRules) {
    const Script& script = GetParam();
    const ParameterControl& control = ControlOf(script.control);
    // Each script gets its own Market, so no script sees values stored by another.
    Market market = test::StartMarket();
    std::string text(script.startText);
    // A wrong start value would make the later comparisons meaningless, so the script ends here.
    ASSERT_EQ(market.*control.variable, script.startVariable);

    int step = 0;
    for (const Action& action : script.actions) {
        // Counted from 1, so that a failure message points to the action's place in the script.
        ++step;
        bool changeEvent = false;
        switch (action.kind) {
        case Action::Type:
            // The comparison has to come before the assignment, or the two texts would always be
            // equal.
            changeEvent = action.typed != text;
            text = action.typed;
            break;
        case Action::Up:
        // The braces keep the variable next out of the following case, since a switch may not jump
        // past its initialization.
        case Action::Down: {
            // The step starts from the text, not from the model variable. For SgainRm these differ
            // in scale: the text "51" goes with the stored 0.51.
            std::string next = StepText(text, control.increment, control.minValue, control.maxValue,
                                        action.kind == Action::Up);
            // Compared before the move below, which leaves next without a dependable content.
            changeEvent = next != text;
            text = std::move(next);
            break;
        }
        case Action::Leave:
            // An answer counts as a change without comparing the texts, so an answer given for an
            // unchanged text would show up as an unexpected event.
            if (std::optional<std::string> left =
                    TextOnLeave(text, control.minValue, control.maxValue)) {
                changeEvent = true;
                text = std::move(*left);
            }
            break;
        }
        // The number is stored as read, even out of range: typing "250" into SgainVm stores 250,
        // and only leaving the control brings it to 100.
        if (changeEvent) ApplyControlValue(market, script.control, ValueOf(text, control.minValue));

        EXPECT_EQ(text, action.text) << "step " << step;
        EXPECT_EQ(changeEvent, action.changeEvent) << "step " << step;
        // The doubles are compared exactly, so the stored hundredth must be the very double that
        // the literal 0.51 gives.
        EXPECT_EQ(market.*control.variable, action.variable) << "step " << step;
    }
}

// Short names that keep the action tables below readable.
constexpr auto kType = Action::Type;
constexpr auto kUp = Action::Up;
constexpr auto kDown = Action::Down;
constexpr auto kLeave = Action::Leave;

// The way up and the way down differ for SrefRk: up from 1 gives 101, 201 and so on to 500, while
// down from 500 gives 400 to 100 and then 0, clamped to 1. A further step at either end leaves the
// text alone, so no event follows. With "2," and "2,5" the text changes and the event runs, but
// both read as the minimum 1, and leaving keeps them because they are no numbers. The emptied
// SrefVm reads as its minimum 100, so one step up gives 200. The function at the end names each
// test after its script.
INSTANTIATE_TEST_SUITE_P(
    UserActions, ControlScript,
    ::testing::Values(Script{"SrefRk_up_to_the_top",
                             ControlId::SrefRk,
                             "1",
                             1,
                             {{kUp, "", "101", 101, true},
                              {kUp, "", "201", 201, true},
                              {kUp, "", "301", 301, true},
                              {kUp, "", "401", 401, true},
                              {kUp, "", "500", 500, true},
                              {kUp, "", "500", 500, false}}},
                      Script{"SrefRk_down_to_the_bottom",
                             ControlId::SrefRk,
                             "1",
                             1,
                             {{kType, "500", "500", 500, true},
                              {kDown, "", "400", 400, true},
                              {kDown, "", "300", 300, true},
                              {kDown, "", "200", 200, true},
                              {kDown, "", "100", 100, true},
                              {kDown, "", "1", 1, true},
                              {kDown, "", "1", 1, false}}},
                      Script{"SgainRm_up_and_down_after_start",
                             ControlId::SgainRm,
                             "50",
                             50,
                             {{kUp, "", "51", 0.51, true}, {kDown, "", "50", 0.5, true}}},
                      Script{"SgainRm_left_in_range_then_up",
                             ControlId::SgainRm,
                             "50",
                             50,
                             {{kLeave, "", "50", 50, false}, {kUp, "", "51", 0.51, true}}},
                      Script{"SrefRk_typed_with_a_sign_and_zeros_then_left",
                             ControlId::SrefRk,
                             "1",
                             1,
                             {{kType, "+0500", "+0500", 500, true},
                              {kLeave, "", "+0500", 500, false},
                              {kType, "+0501", "+0501", 501, true},
                              {kLeave, "", "500", 500, true}}},
                      Script{"SgainVm_typed_past_its_maximum",
                             ControlId::SgainVm,
                             "30",
                             30,
                             {{kType, "2", "2", 2, true},
                              {kType, "25", "25", 25, true},
                              {kType, "250", "250", 250, true},
                              {kLeave, "", "100", 100, true}}},
                      Script{"SUk_typed_negative",
                             ControlId::SUk,
                             "50",
                             50,
                             {{kType, "-", "-", 1, true},
                              {kType, "-5", "-5", -5, true},
                              {kLeave, "", "1", 1, true}}},
                      Script{"SgainVw_typed_with_decimal_comma",
                             ControlId::SgainVw,
                             "20",
                             20,
                             {{kType, "2", "2", 2, true},
                              {kType, "2,", "2,", 1, true},
                              {kType, "2,5", "2,5", 1, true},
                              {kLeave, "", "2,5", 1, false}}},
                      Script{"SgainVw_typed_with_decimal_point",
                             ControlId::SgainVw,
                             "20",
                             20,
                             {{kType, "2", "2", 2, true},
                              {kType, "2.", "2.", 1, true},
                              {kType, "2.5", "2.5", 1, true},
                              {kLeave, "", "2.5", 1, false}}},
                      Script{"SrefVm_emptied_then_up",
                             ControlId::SrefVm,
                             "500",
                             500,
                             {{kType, "", "", 100, true}, {kUp, "", "200", 200, true}}},
                      Script{"SUk_typed_near_its_maximum_then_up",
                             ControlId::SUk,
                             "50",
                             50,
                             {{kType, "195", "195", 195, true}, {kUp, "", "200", 200, true}}},
                      Script{"SrefVm_in_range_left_alone",
                             ControlId::SrefVm,
                             "500",
                             500,
                             {{kType, "700", "700", 700, true}, {kLeave, "", "700", 700, false}}}),
    [](const ::testing::TestParamInfo<Script>& param) { return param.param.name; });

} // namespace
} // namespace mirl
