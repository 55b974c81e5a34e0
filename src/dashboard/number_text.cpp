#include "mirl/dashboard/number_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

// Both number texts round on the exact binary value, halves away from zero. A double or extended
// value is a binary fraction, so its decimal expansion is finite: a value with F fraction bits has
// exactly F decimals. The expansion is taken in full (std::to_chars, exact and independent of the
// C locale, which the windowing toolkit may set), and the rounding is then done on its digits:
// digit d + 1 of 5 or more rounds the magnitude up, which is halves away from zero.

namespace mirl {

namespace {

/// |value| = 0.digits x 10^exponent, the digits without leading zeros (none for zero).
struct DecimalDigits {
    std::string digits;
    int exponent = 0;

    /// The digit worth 10^(exponent - 1 - position), '0' beyond either end.
    char At(int position) const {
        if (position < 0 || position >= static_cast<int>(digits.size())) return '0';
        return digits[static_cast<std::size_t>(position)];
    }
};

/// The number of decimals that the exact expansion of a finite `magnitude` needs.
int FractionDigits(Ext magnitude) {
    if (magnitude == 0) return 0;
    constexpr int kSignificandBits = std::numeric_limits<Ext>::digits;
    static_assert(kSignificandBits <= 64);
    int exponent = 0;
    const Ext fraction = std::frexp(magnitude, &exponent); // magnitude = fraction x 2^exponent
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, kSignificandBits));
    const int fractionBits = kSignificandBits - exponent - std::countr_zero(significand);
    return std::max(fractionBits, 0);
}

/// The exact decimal expansion of a finite, non-negative `magnitude`.
DecimalDigits ExactDigits(Ext magnitude) {
    const int precision = FractionDigits(magnitude);
    std::array<char, 160> small{};
    std::string large;
    char* first = small.data();
    char* last = small.data() + small.size();
    // A value that is a double takes the double conversion, which is much the faster.
    const auto asDouble = static_cast<double>(magnitude);
    const auto convert = [&] {
        return static_cast<Ext>(asDouble) == magnitude
                   ? std::to_chars(first, last, asDouble, std::chars_format::fixed, precision)
                   : std::to_chars(first, last, magnitude, std::chars_format::fixed, precision);
    };
    auto result = convert();
    if (result.ec != std::errc{}) {
        // Up to 4933 integer digits (extended range) and 16446 decimals (extended subnormals).
        large.resize(static_cast<std::size_t>(precision) + 5000);
        first = large.data();
        last = large.data() + large.size();
        result = convert();
    }
    DecimalDigits out;
    out.digits.reserve(static_cast<std::size_t>(result.ptr - first));
    int integerDigits = 0;
    bool inFraction = false;
    for (const char* p = first; p != result.ptr; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        if (!inFraction) ++integerDigits;
        if (out.digits.empty() && *p == '0') {
            --integerDigits; // a leading zero: the first significant digit lies one place lower
            continue;
        }
        out.digits.push_back(*p);
    }
    out.exponent = integerDigits;
    return out;
}

/// Rounds to the first `keep` digits, halves away from zero. A `keep` below 0 lies more than a
/// place below the first digit, so the value rounds to zero.
void RoundDigits(DecimalDigits& value, int keep) {
    if (value.digits.empty()) return;
    if (keep < 0) {
        value.digits.clear();
        value.exponent = 0;
        return;
    }
    const bool up = value.At(keep) >= '5';
    if (keep < static_cast<int>(value.digits.size())) {
        value.digits.resize(static_cast<std::size_t>(keep));
    }
    if (up) {
        auto position = value.digits.size();
        while (position > 0 && value.digits[position - 1] == '9') {
            value.digits[position - 1] = '0';
            --position;
        }
        if (position == 0) {
            value.digits.insert(value.digits.begin(), '1');
            ++value.exponent;
        } else {
            ++value.digits[position - 1];
        }
    }
    if (value.digits.empty()) value.exponent = 0;
}

/// The integer digits (at least one), `point` and `decimals` decimals of a rounded value.
void AppendFixedDigits(std::string& out, const DecimalDigits& value, std::string_view point,
                       int decimals) {
    if (value.exponent <= 0) {
        out.push_back('0');
    } else {
        for (int position = 0; position < value.exponent; ++position) {
            out.push_back(value.At(position));
        }
    }
    if (decimals <= 0) return;
    out.append(point);
    for (int position = value.exponent; position < value.exponent + decimals; ++position) {
        out.push_back(value.At(position));
    }
}

/// NaN and the infinities, which have no digits.
std::string NonFiniteText(Ext value) {
    if (std::isnan(value)) return "NaN";
    return std::signbit(value) ? "-Inf" : "Inf";
}

void PadFront(std::string& text, int width) {
    const auto size = static_cast<int>(text.size());
    if (size < width) text.insert(0, static_cast<std::size_t>(width - size), ' ');
}

} // namespace

std::string FormatFixed(Ext value, int width, int decimals) {
    decimals = std::max(decimals, 0);
    std::string text;
    if (!std::isfinite(value)) {
        text = NonFiniteText(value);
    } else {
        DecimalDigits digits = ExactDigits(std::fabs(value));
        RoundDigits(digits, digits.exponent + decimals);
        if (std::signbit(value)) text.push_back('-');
        AppendFixedDigits(text, digits, ".", decimals);
    }
    PadFront(text, width);
    return text;
}

std::string FormatRatio(double value, std::string_view decimalSeparator) {
    constexpr int kDecimals = 2;
    constexpr int kSignificantDigits = 7;
    if (!std::isfinite(value)) return NonFiniteText(value);
    DecimalDigits digits = ExactDigits(std::fabs(static_cast<Ext>(value)));
    RoundDigits(digits, std::min(kSignificantDigits, digits.exponent + kDecimals));
    std::string text;
    if (std::signbit(value) && !digits.digits.empty()) text.push_back('-');
    if (digits.exponent <= kSignificantDigits) {
        AppendFixedDigits(text, digits, decimalSeparator, kDecimals);
        return text;
    }
    text.push_back(digits.At(0));
    text.append(decimalSeparator);
    for (int position = 1; position < kSignificantDigits; ++position) {
        text.push_back(digits.At(position));
    }
    text.append("E+");
    text.append(std::to_string(digits.exponent - 1));
    return text;
}

} // namespace mirl
