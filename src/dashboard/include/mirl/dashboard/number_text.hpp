#pragma once

#include <string>
#include <string_view>

#include "mirl/model/extended.hpp"

namespace mirl {

/// `value` in fixed notation with `decimals` decimals and "." as the point, rounded on its exact
/// binary value, halves away from zero; the minus sign follows the sign bit alone (-0.04 and -0.0
/// give "-0.0" at one decimal); blanks in front up to `width` characters, and a longer text is
/// kept whole. A double converts exactly. NaN gives "NaN", infinities "Inf" and "-Inf", padded
/// the same way.
std::string FormatFixed(Ext value, int width, int decimals);

/// `value` with two decimals, halves away from zero, `decimalSeparator` as the point, no padding;
/// a minus sign only when the rounded value is not zero. A value of more than seven integer
/// digits is written as seven significant digits in exponent form, "d<sep>ddddddE+n". NaN gives
/// "NaN", infinities "Inf" and "-Inf".
std::string FormatRatio(double value, std::string_view decimalSeparator);

} // namespace mirl
