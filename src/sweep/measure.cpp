/*
 * Maps measure kinds to their names and back through one table, kMeasureKinds, and builds a
 * measure's column name from the two parts joined by a colon.
 */
#include "mirl/sweep/measure.hpp"

#include <algorithm>

namespace mirl {

static_assert(
    [] {
        for (std::size_t i = 0; i < kMeasureKinds.size(); ++i) {
            if (static_cast<std::size_t>(kMeasureKinds[i].kind) != i) return false;
        }
        return true;
    }(),
    "kMeasureKinds lists the kinds in their order, so that NameOf can index it");

std::optional<MeasureKind> FindMeasureKind(std::string_view name) {
    const auto* const found =
        std::find_if(kMeasureKinds.begin(), kMeasureKinds.end(),
                     [&](const MeasureKindName& k) { return k.name == name; });
    if (found == kMeasureKinds.end()) return std::nullopt;
    return found->kind;
}

// The kind's value serves as the index, unchecked, so every kind passed in must have its row in
// the table.
std::string_view NameOf(MeasureKind kind) {
    return kMeasureKinds[static_cast<std::size_t>(kind)].name;
}

std::string MeasureName(const Measure& measure) {
    return std::string(NameOf(measure.kind)) + ":" + std::string(measure.variable.name);
}

} // namespace mirl
