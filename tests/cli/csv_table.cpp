/*
 * Turns CSV text into a table of text fields and reads single fields back as numbers. ParseCsv
 * fills the table; Number finds the column through Column and hands the field to ReadNumber.
 * Nothing is converted while parsing, so a malformed number throws only when it is read.
 */
#include "csv_table.hpp"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <stdexcept>

namespace mirl::test {

namespace {

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        // At the last field comma is npos, and substr cuts the oversized count at the end of the
        // line. "a,,b" gives "a", "" and "b".
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

} // namespace

std::size_t CsvTable::Column(const std::string& name) const {
    const auto found = std::find(header.begin(), header.end(), name);
    if (found == header.end()) throw std::out_of_range("no column " + name);
    return static_cast<std::size_t>(found - header.begin());
}

double CsvTable::Number(std::size_t row, const std::string& name) const {
    return ReadNumber(rows.at(row).at(Column(name)));
}

CsvTable ParseCsv(const std::string& text) {
    CsvTable table;
    std::istringstream lines(text);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (first) {
            table.header = SplitFields(line);
            first = false;
        } else {
            table.rows.push_back(SplitFields(line));
        }
    }
    return table;
}

double ReadNumber(const std::string& text) {
    double value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use: "1.5x" converts, but leaves stop
    // short of end.
    if (text.empty() || error != std::errc{} || stop != end) {
        throw std::invalid_argument("not a number: '" + text + "'");
    }
    return value;
}

} // namespace mirl::test
