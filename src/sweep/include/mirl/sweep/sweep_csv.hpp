#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "mirl/sweep/sweep_plan.hpp"

namespace mirl {

/// The header of a sweep's CSV: the varied parameters' names, then the measures' as KIND:VAR.
std::string SweepCsvHeader(const SweepPlan& plan);

/// Appends run `run`'s row: the parameters' values for it, then its `measures`, every number in
/// the shortest form that reads back as the same double; a settle that never happens (NaN) is
/// an empty field.
void AppendSweepRow(std::string& out, const SweepPlan& plan, std::int64_t run,
                    std::span<const double> measures);

} // namespace mirl
