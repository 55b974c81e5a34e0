#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "mirl/model/market.hpp"
#include "mirl/shell/surface.hpp"

namespace mirl {

/// One bar gauge: a caption, a bar of `value` x `scale` pixels (at most 150) in `colour`, the
/// value as a number and, on the rows of a controlled stock, a tick at `marker` x `scale`.
struct GaugeRow {
    std::string_view label;           ///< caption, at most 15 characters; empty: row unused
    Rgb colour;                       ///< bar colour
    double Market::*value = nullptr;  ///< the variable shown, read at every redraw
    double scale = 0;                 ///< pixels of bar per unit of value
    double Market::*marker = nullptr; ///< reference shown by a tick above the bar; or none
    double numberFactor = 1;          ///< the number shown is value x numberFactor
};

inline constexpr std::size_t kGaugeRowCount = 21;

/// Rows 0-4 are the plant panel, 7-10 the wage-income consumer's, 11-13 the capital-income
/// consumer's; a row's slot in its panel is its number minus the panel's first row. The other
/// rows stay empty and are never drawn.
using GaugeTable = std::array<GaugeRow, kGaugeRowCount>;

/// The gauge rows, always the same.
GaugeTable MakeGaugeTable();

} // namespace mirl
