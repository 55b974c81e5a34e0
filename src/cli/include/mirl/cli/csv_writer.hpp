#pragma once

#include <array>
#include <cstdint>
#include <string>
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

    /// Sends what is buffered; throws Failure when the descriptor takes it not.
    void Flush();

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    std::size_t RowCapacity() const { return CsvRowCapacity(columns_.size()); }
    void MakeRoom(std::size_t size);

    std::vector<MarketVariable> columns_;
    std::vector<double> row_; ///< the values of the row being written
    int fd_;
    std::string shownName_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

} // namespace mirl
