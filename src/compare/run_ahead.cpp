/*
 * Starts the run and copies its changes, which applied() slices.
 */
#include "mirl/compare/run_ahead.hpp"

namespace mirl {

RunAhead::RunAhead(const MergedRun& run) : run_(run), changes_(run.changes) {}

} // namespace mirl
