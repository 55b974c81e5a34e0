#include "mirl/cli/csv_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "mirl/cli/cli_error.hpp"
#include "mirl/cli/write_all.hpp"

namespace mirl {

char* AppendShortest(char* out, double value) {
    // Room for the longest shortest form, e.g. -2.2250738585072014e-308 (24 characters).
    return std::to_chars(out, out + 24, value).ptr;
}

CsvWriter::CsvWriter(std::vector<MarketVariable> columns, int fd, std::string shownName)
    : columns_(std::move(columns)), fd_(fd), shownName_(std::move(shownName)),
      buffer_(std::max(kBufferSize, 2 * RowCapacity())) {}

void CsvWriter::WriteHeader() {
    std::string header = "tick,days";
    for (const MarketVariable& column : columns_) {
        header += ',';
        header += column.name;
    }
    header += '\n';
    MakeRoom(header.size()); // the buffer holds far more than the longest header
    std::copy(header.begin(), header.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += header.size();
}

void CsvWriter::WriteRow(std::int64_t tick, const Market& market) {
    MakeRoom(RowCapacity());
    char* out = buffer_.data() + used_;
    out = std::to_chars(out, out + 20, tick).ptr;
    *out++ = ',';
    out = AppendShortest(out, market.days);
    for (const MarketVariable& column : columns_) {
        *out++ = ',';
        out = AppendShortest(out, market.*column.member);
    }
    *out++ = '\n';
    used_ = static_cast<std::size_t>(out - buffer_.data());
}

void CsvWriter::MakeRoom(std::size_t size) {
    if (buffer_.size() - used_ >= size) return;
    Flush();
}

void CsvWriter::Flush() {
    const std::string_view pending(buffer_.data(), used_);
    used_ = 0;
    if (const int error = WriteAll(fd_, pending); error != 0) {
        throw CliError("cannot write " + shownName_ + ": " + std::strerror(error));
    }
}

} // namespace mirl
