#include "mirl/csv/csv_rows.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace mirl {
namespace {

/// The row, written with room to spare, so that a row longer than its promised room shows as one.
std::string Row(std::int64_t tick, double days, const std::vector<double>& values) {
    std::vector<char> room(2 * CsvRowCapacity(values.size()) + 64);
    const char* end = AppendCsvRow(room.data(), tick, days, values);
    return std::string(room.data(), static_cast<std::size_t>(end - room.data()));
}

TEST(CsvRowsTest, TheHeaderNamesTheTickTheDaysAndEachColumn) {
    const MarketVariable columns[] = {*FindVariable("P"), *FindVariable("days"),
                                      *FindVariable("Vm")};
    EXPECT_EQ(CsvHeader(columns), "tick,days,P,days,Vm\n");
    EXPECT_EQ(CsvHeader({}), "tick,days\n");
}

TEST(CsvRowsTest, ARowHoldsTheTickTheDaysAndEachValueInItsShortestText) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        std::int64_t tick;
        double days;
        std::vector<double> values;
        std::string row;
    } cases[] = {
        {0, 0.0, {}, "0,0\n"},
        {2, 0.002, {20, 0.002, 399.251095}, "2,0.002,20,0.002,399.251095\n"},
        {9000000000, 9000000.000000002, {-0.5, -0.0}, "9000000000,9000000.000000002,-0.5,-0\n"},
        {1, 0.001, {kInf, -kInf}, "1,0.001,inf,-inf\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Row(c.tick, c.days, c.values), c.row);
    }
}

// The room a row is promised holds the longest row there can be: the largest tick and every
// number at its longest text.
TEST(CsvRowsTest, TheLongestRowFitsItsRoom) {
    const std::vector<double> values(kMarketVariables.size(), -2.2250738585072014e-308);
    const std::string row =
        Row(std::numeric_limits<std::int64_t>::min(), -2.2250738585072014e-308, values);
    EXPECT_LE(row.size(), CsvRowCapacity(values.size()));
    EXPECT_EQ(row.size(), 20 + (values.size() + 1) * 25 + 1);
}

// A text as a field of a CSV row: as it is when a reader takes it so, quoted otherwise.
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
