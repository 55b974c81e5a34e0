/*
 * Builds the parts of a CSV: quoted text fields, the header line, and rows written straight into
 * the caller's buffer.
 */
#include "mirl/csv/csv_rows.hpp"

#include <charconv>

#include "mirl/base/text.hpp"

namespace mirl {

std::string CsvField(std::string_view text) {
    // Empty text counts as plain, and testing empty() first keeps front() and back() from being
    // called without a character.
    const bool plain = text.find_first_of(",\"\r\n") == std::string_view::npos &&
                       (text.empty() || (text.front() != ' ' && text.back() != ' '));
    if (plain) return std::string(text);
    std::string field = "\"";
    for (const char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

std::string CsvHeader(std::span<const MarketVariable> columns) {
    std::string header = "tick,days";
    for (const MarketVariable& column : columns) {
        header += ',';
        header += column.name;
    }
    header += '\n';
    return header;
}

char* AppendCsvRow(char* out, std::int64_t tick, double days, std::span<const double> values) {
    // Twenty characters hold any 64-bit integer, minus sign included, so the conversion cannot run
    // out of room and its error code is not read.
    out = std::to_chars(out, out + 20, tick).ptr;
    *out++ = ',';
    out = AppendShortest(out, days);
    for (const double value : values) {
        *out++ = ',';
        out = AppendShortest(out, value);
    }
    *out++ = '\n';
    return out;
}

} // namespace mirl
