#pragma once

#include <limits>

// Every assignment of the market model is one expression whose intermediate results are held
// with a 64-bit significand and rounded to double once, when the result is stored. On x86-64
// that is the x87 `long double`; the build keeps the compiler from contracting or reassociating
// (-ffp-contract=off, no -ffast-math). Where `long double` has no 64-bit significand the model
// falls back to plain double, whose results differ only in the last bits.

namespace mirl {

inline constexpr bool kExtendedIsX87 = std::numeric_limits<long double>::digits == 64;

/// Working type of one model expression.
using Ext = std::conditional_t<kExtendedIsX87, long double, double>;

/// Rounds an expression's result to double, the one rounding of an assignment.
constexpr double Store(Ext value) {
    return static_cast<double>(value);
}

/// Floors x at a: unless x >= a, x becomes a (a NaN becomes a too). A value equal to a is kept.
constexpr void FloorAt(double& x, double a) {
    if (!(x >= a)) x = a;
}

/// Caps x at b: if x > b, x becomes b. A value equal to b is kept.
constexpr void CapAt(double& x, double b) {
    if (x > b) x = b;
}

} // namespace mirl
