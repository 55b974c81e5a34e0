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

TEST(ControlTextTest, ATextMustBeUtf8AndNoLongerThanItsControlHolds) {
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
        // A scenario file holds UTF-8 only: a stray byte would be saved as U+FFFD.
        {ControlId::SrefRk, std::string(1999, '1') + "\x80\x80",
         "text for SrefRk is not valid UTF-8"},
        {ControlId::Sw, "\xFF", "text for Sw is not valid UTF-8"},
        {ControlId::Sw, "5\xC3", "text for Sw is not valid UTF-8"},            // cut short
        {ControlId::Sw, "\xC0\xAF", "text for Sw is not valid UTF-8"},         // overlong
        {ControlId::Sw, "\xED\xA0\x80", "text for Sw is not valid UTF-8"},     // a surrogate
        {ControlId::Sw, "\xF4\x90\x80\x80", "text for Sw is not valid UTF-8"}, // above U+10FFFF
        {ControlId::Sw, "\xF0\x9F\x99\x82\xEF\xBF\xBD\xC2\x85", ""}, // U+1F642, U+FFFD, U+0085
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        const Status checked = CheckControlText(c.control, c.text);
        EXPECT_EQ(checked ? "" : checked.error().what, c.error);
    }
}

} // namespace
} // namespace mirl
