#pragma once

#include <cstdint>

namespace mirl {

/// `value` x `scale` formed with a 64-bit significand and rounded to the nearest integer, a tie
/// going to the even one: the pixel length of a bar or the offset of a marker. A product beyond
/// the 32-bit range is clamped to its end; NaN gives 0.
std::int32_t GaugeLength(double value, double scale);

} // namespace mirl
