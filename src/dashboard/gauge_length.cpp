#include "mirl/dashboard/gauge_length.hpp"

#include <cmath>
#include <limits>

#include "mirl/model/extended.hpp"

namespace mirl {

std::int32_t GaugeLength(double value, double scale) {
    using Limits = std::numeric_limits<std::int32_t>;
    // The product keeps 64 significant bits, so a decimal tie such as 3010 x 0.05 is usually no
    // tie at all (the stored 0.05 lies above one twentieth); nearbyint rounds ties to even in the
    // default rounding mode, which the program never changes.
    const Ext product = static_cast<Ext>(value) * static_cast<Ext>(scale);
    if (std::isnan(product)) return 0;
    const Ext rounded = std::nearbyint(product);
    if (rounded <= static_cast<Ext>(Limits::min())) return Limits::min();
    if (rounded >= static_cast<Ext>(Limits::max())) return Limits::max();
    return static_cast<std::int32_t>(rounded);
}

} // namespace mirl
