#include "run_columns.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mirl/csv/csv_rows.hpp"
#include "mirl/scenario/scenario_run.hpp"

namespace py = pybind11;

namespace mirl::python {

// The run is mirl-sim's run loop with the CSV writer's row replaced by a store into the arrays:
// between two rows nothing but ScenarioRun::AdvanceTo, so a row every thousand ticks costs what
// it costs the runner. The lock is taken back every kSignalStride ticks only (a few milliseconds
// of the model's work).

namespace {

constexpr std::int64_t kSignalStride = 1 << 20;

/// The rows of a run of `ticks` ticks printed after every `every`-th and after the last.
std::int64_t RowCount(std::int64_t ticks, std::int64_t every) {
    return ticks < 1 ? 0 : ticks / every + (ticks % every != 0 ? 1 : 0);
}

} // namespace

py::dict RunColumns(const MergedRun& run, std::int64_t every) {
    const std::int64_t total = run.ticks;
    const auto rows = static_cast<py::ssize_t>(RowCount(total, every));

    py::dict columns;
    py::array_t<std::int64_t> ticks(rows);
    py::array_t<double> days(rows);
    columns["tick"] = ticks;
    columns["days"] = days;
    std::int64_t* const tickOut = ticks.mutable_data();
    std::vector<double*> out{days.mutable_data()};
    std::vector<double Market::*> members{&Market::days};
    for (const MarketVariable& variable : run.columns) {
        if (variable.member == &Market::days) continue;
        py::array_t<double> column(rows);
        columns[py::str(std::string(variable.name))] = column;
        out.push_back(column.mutable_data());
        members.push_back(variable.member);
    }

    ScenarioRun market(run);
    bool interrupted = false;
    {
        py::gil_scoped_release released;
        std::size_t row = 0;
        std::int64_t nextRow = NextRowTick(0, every, total);
        std::int64_t nextCheck = NextRowTick(0, kSignalStride, total);
        while (market.ticksDone() < total) {
            const std::int64_t until = std::min(nextRow, nextCheck);
            market.AdvanceTo(until);
            if (until == nextRow) {
                tickOut[row] = until;
                for (std::size_t c = 0; c < out.size(); ++c) {
                    out[c][row] = market.market().*members[c];
                }
                ++row;
                nextRow = NextRowTick(until, every, total);
            }
            if (until == nextCheck) {
                nextCheck = NextRowTick(until, kSignalStride, total);
                const py::gil_scoped_acquire held;
                if (PyErr_CheckSignals() != 0) {
                    interrupted = true;
                    break;
                }
            }
        }
    }
    if (interrupted) throw py::error_already_set();
    return columns;
}

} // namespace mirl::python
