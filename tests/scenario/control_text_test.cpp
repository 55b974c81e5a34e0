#include "mirl/scenario/control_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mirl {
namespace {

struct TextCase {
    ControlId control;
    std::string text;
    std::string error; ///< empty when the text is allowed
};

TEST(ControlTextTest, OnlyTheLengthOfATextIsLimited) {
    std::string twoThousandAccents;
    for (int i = 0; i < 2000; ++i)
        twoThousandAccents += "\xC3\xA9";
    const TextCase cases[] = {
        {ControlId::SrefVm, "", ""},
        {ControlId::SrefVm, "no number at all", ""},
        {ControlId::Sw, std::string(5000, '9'), ""}, // a control that sets no length holds any
        {ControlId::SrefRk, std::string(2000, '1'), ""},
        {ControlId::SrefRk, twoThousandAccents, ""}, // characters are counted, not bytes
        {ControlId::SrefRk, std::string(2001, '1'),
         "text of 2001 characters for SrefRk, which holds at most 2000"},
        {ControlId::SrefRk, twoThousandAccents + "x",
         "text of 2001 characters for SrefRk, which holds at most 2000"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(CheckControlText(c.control, c.text).value_or(""), c.error);
    }
}

} // namespace
} // namespace mirl
