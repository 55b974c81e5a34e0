#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"

namespace mirl {

/// Appends the shortest text that reads back as exactly `value` (std::to_chars without a
/// precision); returns the end of what it wrote. `out` needs room for 24 characters.
char* AppendShortest(char* out, double value);

/// Writes the runner's CSV: a header, then one row of chosen variables per printed tick. Rows
/// collect in a buffer that goes out in large writes, so a row costs no allocation and no call
/// into the system.
class CsvWriter {
public:
    /// Writes to the open descriptor `fd`, which stays open; `shownName` names it in messages
    /// ("'out.csv'", "standard output").
    CsvWriter(std::vector<MarketVariable> columns, int fd, std::string shownName);

    void WriteHeader();
    void WriteRow(std::int64_t tick, const Market& market);

    /// Sends what is buffered; throws CliError when the descriptor takes it not.
    void Flush();

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    /// Room a row may take: tick, days and every column, each with its comma, and the newline.
    std::size_t RowCapacity() const { return (columns_.size() + 2) * 26 + 1; }
    void MakeRoom(std::size_t size);

    std::vector<MarketVariable> columns_;
    int fd_;
    std::string shownName_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

} // namespace mirl
