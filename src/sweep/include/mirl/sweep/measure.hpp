#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "mirl/base/error.hpp"
#include "mirl/model/market_variables.hpp"

namespace mirl {

/// How a run of a sweep is summed up in one number for one variable.
enum class MeasureKind {
    Final,     ///< the value after the last tick
    Mean,      ///< the mean over the window (the run's last days)
    Min,       ///< the least value in the window
    Max,       ///< the greatest value in the window
    Amplitude, ///< max - min over the window
    Settle,    ///< the first day from which the value stays within kSettleBand of the final value
};

struct MeasureKindName {
    MeasureKind kind;
    std::string_view name; ///< as --measure writes it
};

inline constexpr std::array<MeasureKindName, 6> kMeasureKinds{{
    {MeasureKind::Final, "final"},
    {MeasureKind::Mean, "mean"},
    {MeasureKind::Min, "min"},
    {MeasureKind::Max, "max"},
    {MeasureKind::Amplitude, "amplitude"},
    {MeasureKind::Settle, "settle"},
}};

/// How near its final value a variable stays once it has settled: within 1% of that value's
/// magnitude.
inline constexpr double kSettleBand = 0.01;

/// The kinds' names, in the order of kMeasureKinds.
std::span<const std::string_view> MeasureKindNames();

/// Finds a kind by its name ("mean"); case matters.
std::optional<MeasureKind> FindMeasureKind(std::string_view name);

std::string_view NameOf(MeasureKind kind);

/// True for the kinds worked out over the window: mean, min, max, amplitude.
constexpr bool OverWindow(MeasureKind kind) {
    return kind == MeasureKind::Mean || kind == MeasureKind::Min || kind == MeasureKind::Max ||
           kind == MeasureKind::Amplitude;
}

/// One number a sweep takes from each run: a kind of summary of one variable.
struct Measure {
    MeasureKind kind = MeasureKind::Final;
    MarketVariable variable = kMarketVariables[0];
};

/// "KIND:VAR", as --measure gives it and the sweep's CSV header shows it.
std::string MeasureName(const Measure& measure);

/// The unit a measure is in: days for settle, the variable's own for the others; empty for a pure
/// number.
std::string_view MeasureUnit(const Measure& measure);

/// Reads "KIND:VAR". The error ("expected KIND:VAR", "unknown measure 'x' (final, mean, ...)",
/// "unknown variable 'x'") goes on with `context` (" in --measure ..."), then the nearest name.
Result<Measure> ReadMeasure(std::string_view text, std::string_view context);

} // namespace mirl
