#pragma once

#include <string>
#include <vector>

namespace mirl::test {

/// The runner's CSV split into its header and rows of fields, as text.
struct CsvTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    /// The column of `name` (its first occurrence); throws if there is none.
    std::size_t Column(const std::string& name) const;
    /// The number in row `row`, column `name`, read back exactly.
    double Number(std::size_t row, const std::string& name) const;
};

/// Splits text of comma-separated lines; the first line is the header.
CsvTable ParseCsv(const std::string& text);

/// Reads a number written by the runner; throws unless the whole text is one number.
double ReadNumber(const std::string& text);

} // namespace mirl::test
