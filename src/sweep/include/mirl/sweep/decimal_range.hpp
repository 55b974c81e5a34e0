#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirl/base/error.hpp"

namespace mirl {

// A range FROM:TO:STEP is worked out in decimal, as written, not in binary floating point: each
// value is FROM + i*STEP computed exactly on the decimal numbers and rounded once to the nearest
// double, the double its decimal text reads as. So 0:1:0.1 gives 0.3 (not 0.30000000000000004)
// and ends on 1 exactly, and whether TO is reached is decided without any tolerance.

/// A decimal number exactly as written: `digits` x 10^`exponent`.
struct Decimal {
    std::int64_t digits = 0;
    int exponent = 0;

    friend bool operator==(const Decimal&, const Decimal&) = default;
};

/// Significant digits a decimal number may have, and FROM, TO and STEP together once written at
/// one scale.
inline constexpr int kMostDecimalDigits = 18;

/// Reads a decimal number: an optional sign, digits with an optional decimal point, an optional
/// exponent ("-2.5", "+1e-3", ".5", "1E6"). Nothing when the text is no such number or has more
/// than kMostDecimalDigits significant digits. Zero is {0, 0}, whatever its sign.
std::optional<Decimal> ReadDecimal(std::string_view text);

/// The double nearest to a decimal number; nothing when it lies outside the range of a double.
std::optional<double> NearestDouble(Decimal value);

/// The values FROM, FROM + STEP, FROM + 2*STEP, ... for as long as they do not pass TO, at most
/// `most` of them; or what is wrong, as a message that goes on with " in --vary ...": a text
/// that is no decimal number, a STEP of 0 or one whose sign leads away from TO, more than `most`
/// values, numbers too far apart in scale to be worked out exactly, a value outside the range of
/// a double.
Result<std::vector<double>> RangeValues(std::string_view from, std::string_view to,
                                        std::string_view step, std::int64_t most);

} // namespace mirl
