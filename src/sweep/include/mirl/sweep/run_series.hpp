#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mirl/base/file_replacement.hpp"
#include "mirl/model/market.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/sweep/run_measurer.hpp"
#include "mirl/sweep/sweep_plan.hpp"

namespace mirl {

/// Most runs a sweep that writes each run's own CSV (--series) may have: a file each, and a
/// folder of more is past what anyone looks through.
inline constexpr std::int64_t kMostSeriesRuns = 100'000;

/// Each run's own CSV of a sweep: a file in `folder` named for the run, of the rows the plain
/// runner prints for it, `columns` after every `every`-th tick and after the last.
struct RunSeries {
    const FolderReplacement* folder = nullptr;
    std::int64_t every = 1;
    std::vector<MarketVariable> columns{kMarketVariables.begin(), kMarketVariables.end()};
};

/// The file of run `run` (0-based): "run-0007_SgainVm=10_SrefVm=300.csv", the run's number
/// among the sweep's runs counting from 1, with as many digits as the last one's, then each
/// varied parameter's name and value as the sweep's CSV writes it.
std::string SeriesFileName(const SweepPlan& plan, std::int64_t run);

/// One run's series file as it is written: the header at once, a row at each tick the measurer
/// hands it, all of it on disk once Close returns. A file that cannot be written throws a
/// Failure naming it.
class SeriesFile final : public RowSink {
public:
    SeriesFile(const RunSeries& series, const SweepPlan& plan, std::int64_t run);
    ~SeriesFile() override;
    SeriesFile(const SeriesFile&) = delete;
    SeriesFile& operator=(const SeriesFile&) = delete;

    void Row(std::int64_t tick, const Market& market) override;

    /// Writes what is left, syncs and closes the file.
    void Close();

private:
    void Flush();

    const RunSeries& series_;
    std::string name_;
    int fd_ = -1;
    std::vector<double> values_;
    std::string pending_;
};

} // namespace mirl
