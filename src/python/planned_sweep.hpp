#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "mirl/sweep/sweep_plan.hpp"

namespace mirl::python {

// A sweep as mirl.sweep describes it, checked as mirl-sim sweep checks its options. Its runs are
// done shard by shard (all in one shard, or spread over a Dask cluster), each shard's measures a
// NumPy array of runs x measures; the shards' arrays stacked in order give the sweep's table and
// its CSV text, which is mirl-sim sweep's, byte for byte.

class PlannedSweep {
public:
    /// `vary` {name: "FROM:TO:STEP" or a sequence of numbers}, `measures` ["KIND:VAR", ...],
    /// `window` days or None; the rest as mirl.run takes them. Raises ValueError or TypeError
    /// naming what is wrong.
    PlannedSweep(pybind11::handle scenario, pybind11::handle controls, pybind11::handle start,
                 pybind11::handle changes, pybind11::handle ticks, pybind11::handle vary,
                 pybind11::handle measures, pybind11::handle window);

    /// The runs of the whole sweep.
    std::int64_t runCount() const;

    /// The runs of shard `shard` of `shards` (1-based, as --shard K/N), done on `jobs` threads
    /// (None: one per core) with the interpreter lock released; their measures, a row per run.
    pybind11::array_t<double> Shard(std::int64_t shard, std::int64_t shards,
                                    pybind11::handle jobs) const;

    /// The table of every run from their measures (runCount() x measures, run order): one array
    /// per varied parameter, then one per measure, named as the CSV header names them.
    pybind11::dict Columns(const pybind11::array_t<double>& results) const;

    /// The CSV text of every run from their measures, as mirl-sim sweep writes it.
    std::string Csv(const pybind11::array_t<double>& results) const;

private:
    /// The measures as one row of doubles per run; raises ValueError for another shape.
    const double* Rows(const pybind11::array_t<double>& results) const;

    SweepPlan plan_;
};

} // namespace mirl::python
