/*
 * Writes the rows of one run to a CSV file of its own, named after the run's number and parameter
 * values. Rows collect in pending_, which starts with the header and goes to the file in large
 * pieces. Close must be called after the last row, because the destructor only closes the
 * descriptor and drops what is still pending.
 */
#include "mirl/sweep/run_series.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "mirl/base/error.hpp"
#include "mirl/base/text.hpp"
#include "mirl/base/write_all.hpp"
#include "mirl/csv/csv_rows.hpp"

namespace mirl {

namespace {

constexpr std::size_t kFlushSize = 1 << 16;

} // namespace

std::string SeriesFileName(const SweepPlan& plan, std::int64_t run) {
    const std::string last = std::to_string(RunCount(plan.parameters));
    std::string number = std::to_string(run + 1);
    // Pads with zeros to the width of the sweep's run count, so that names sort in run order: with
    // 120 runs, run 4 becomes "run-005".
    std::string name =
        "run-" + std::string(last.size() - std::min(last.size(), number.size()), '0') + number;
    for (std::size_t p = 0; p < plan.parameters.size(); ++p) {
        name += '_';
        name += plan.parameters[p].name;
        name += '=';
        AppendShortest(name, plan.parameters[p].values[ValueIndex(plan.parameters, run, p)]);
    }
    return name + ".csv";
}

SeriesFile::SeriesFile(const RunSeries& series, const SweepPlan& plan, std::int64_t run)
    : series_(series), name_(SeriesFileName(plan, run)), values_(series.columns.size()) {
    fd_ = ValueOrThrow(series_.folder->Create(name_));
    RowSink::every = series_.every;
    pending_ = CsvHeader(series_.columns);
}

SeriesFile::~SeriesFile() {
    if (fd_ >= 0) close(fd_);
}

void SeriesFile::Row(std::int64_t tick, const Market& market) {
    for (std::size_t i = 0; i < values_.size(); ++i)
        values_[i] = market.*series_.columns[i].member;
    const std::size_t used = pending_.size();
    // Grows by the most a row can take, lets the row be written in place, then cuts back to the
    // end it returned.
    pending_.resize(used + CsvRowCapacity(values_.size()));
    const char* end = AppendCsvRow(pending_.data() + used, tick, market.days, values_);
    pending_.resize(static_cast<std::size_t>(end - pending_.data()));
    if (pending_.size() >= kFlushSize) Flush();
}

void SeriesFile::Flush() {
    if (const int error = WriteAll(fd_, pending_); error != 0) {
        throw Failure(Error("cannot write '" + name_ + "': " + std::strerror(error)));
    }
    pending_.clear();
}

void SeriesFile::Close() {
    Flush();
    // errno is saved at once, since close may overwrite it; a failed sync is reported ahead of a
    // failed close.
    const int synced = fsync(fd_) == 0 ? 0 : errno;
    const int closed = close(fd_) == 0 ? 0 : errno;
    // Cleared before any throw, so that the destructor does not close the descriptor twice.
    fd_ = -1;
    if (const int error = synced != 0 ? synced : closed; error != 0) {
        throw Failure(Error("cannot write '" + name_ + "': " + std::strerror(error)));
    }
}

} // namespace mirl
