/*
 * Gathers CSV text in one buffer and sends it on when the next piece would not fit. Nothing is
 * sent at destruction, so the caller has to end with Flush or lose the last rows.
 */
#include "mirl/cli/csv_writer.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "mirl/base/error.hpp"
#include "mirl/base/write_all.hpp"

namespace mirl {

// Room for at least two rows, so one always fits after a flush; the size reads `columns_`, which
// must stay declared before `buffer_`.
CsvWriter::CsvWriter(std::vector<MarketVariable> columns, int fd, std::string shownName)
    : columns_(std::move(columns)), row_(columns_.size()), fd_(fd),
      shownName_(std::move(shownName)), buffer_(std::max(kBufferSize, 2 * RowCapacity())) {}

void CsvWriter::WriteHeader() {
    WriteHeader({});
}

void CsvWriter::WriteHeader(std::string_view leadColumn) {
    std::string header = CsvHeader(columns_);
    if (!leadColumn.empty()) header = std::string(leadColumn) + "," + header;
    Append(header);
}

void CsvWriter::WriteRow(std::string_view leadField, std::int64_t tick, const Market& market) {
    Append(leadField);
    Append(",");
    WriteRow(tick, market);
}

void CsvWriter::WriteRow(std::int64_t tick, const Market& market) {
    // AppendCsvRow gets no end of the buffer, so the widest row must fit beforehand.
    MakeRoom(RowCapacity());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        row_[i] = market.*columns_[i].member;
    }
    const char* end = AppendCsvRow(buffer_.data() + used_, tick, market.days, row_);
    used_ = static_cast<std::size_t>(end - buffer_.data());
}

void CsvWriter::Append(std::string_view text) {
    MakeRoom(text.size());
    // Text longer than the buffer has just forced a flush, so growing loses nothing.
    if (text.size() > buffer_.size()) buffer_.resize(text.size());
    std::copy(text.begin(), text.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += text.size();
}

void CsvWriter::MakeRoom(std::size_t size) {
    if (buffer_.size() - used_ >= size) return;
    Flush();
}

void CsvWriter::Flush() {
    const std::string_view pending(buffer_.data(), used_);
    // Reset before the write, so a failed write's text is not sent again by a later Flush.
    used_ = 0;
    if (const int error = WriteAll(fd_, pending); error != 0) {
        throw Failure(Error("cannot write " + shownName_ + ": " + std::strerror(error)));
    }
}

} // namespace mirl
