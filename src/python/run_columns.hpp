#pragma once

#include <pybind11/pybind11.h>

#include "mirl/scenario/merged_run.hpp"

namespace mirl::python {

/// Runs `run` as mirl-sim runs it and returns its rows as columns: {"tick": int64 array, "days":
/// float64 array, then one float64 array per variable of run.columns (days only once)}, one
/// element per row mirl-sim prints with --every `every` (after every `every`-th tick and after
/// the last). The arrays are made first and filled by the run with the interpreter lock released;
/// now and then it takes the lock back to see whether Python wants to stop (Ctrl+C), and then
/// raises what Python raised.
pybind11::dict RunColumns(const MergedRun& run, std::int64_t every);

} // namespace mirl::python
