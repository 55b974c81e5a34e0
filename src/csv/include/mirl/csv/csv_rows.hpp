#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "mirl/base/text.hpp"
#include "mirl/model/market_variables.hpp"

namespace mirl {

// The rows of the program's CSV files, as mirl-sim prints a run and the trends window exports its
// history: a header "tick,days,NAME,...", then one row per printed tick with the tick, the days
// and each column's value, every number in its shortest form that reads back as the same double.

/// `text` as one field of a CSV row: as it is when it holds no comma, double quote, carriage
/// return or line feed and does not start or end with a blank; otherwise between double quotes,
/// each double quote in it doubled.
std::string CsvField(std::string_view text);

/// The tick of the next row after tick `done` of a run of `last` ticks printed after every
/// `every`-th tick and after the last: done + every, or `last` if that comes first.
constexpr std::int64_t NextRowTick(std::int64_t done, std::int64_t every, std::int64_t last) {
    return last - done > every ? done + every : last;
}

/// The header line of a CSV of `columns`, newline included.
std::string CsvHeader(std::span<const MarketVariable> columns);

/// Room a row of `columns` values may take: the tick (at most 20 characters), the days and every
/// column, each with its comma, and the newline.
constexpr std::size_t CsvRowCapacity(std::size_t columns) {
    return (columns + 2) * (kShortestTextRoom + 2) + 1;
}

/// Writes one row, newline included, at `out`, which has room for CsvRowCapacity(values.size());
/// returns the end of what it wrote.
char* AppendCsvRow(char* out, std::int64_t tick, double days, std::span<const double> values);

} // namespace mirl
