#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/csv/csv_rows.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"

namespace mirl {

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

    /// A header and rows with one more column first: the header's name for it, and each row's
    /// field, already in CSV form (CsvField).
    void WriteHeader(std::string_view leadColumn);
    void WriteRow(std::string_view leadField, std::int64_t tick, const Market& market);

    /// Sends what is buffered; throws Failure when the descriptor takes it not.
    void Flush();

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    std::size_t RowCapacity() const { return CsvRowCapacity(columns_.size()); }
    void MakeRoom(std::size_t size);
    /// Puts `text` in the buffer, which grows when `text` is longer than it.
    void Append(std::string_view text);

    std::vector<MarketVariable> columns_;
    std::vector<double> row_; ///< the values of the row being written
    int fd_;
    std::string shownName_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

} // namespace mirl
