// A text as a field of a CSV row: as it is when a reader takes it so, quoted otherwise.
#include "mirl/scenario/csv_rows.hpp"

#include <gtest/gtest.h>

namespace mirl {
namespace {

TEST(CsvField, QuotesWhatAReaderWouldSplitOrTrim) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"wage-shock.toml", "wage-shock.toml"},
        {"Wage earner saves more from day 5", "Wage earner saves more from day 5"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" leading", "\" leading\""},
        {"trailing ", "\"trailing \""},
        {"\"", "\"\"\"\""},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

} // namespace
} // namespace mirl
