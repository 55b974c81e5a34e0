/*
 * Converts between the KIND:VAR text of a measure and its kind and model variable, and gives the
 * names and units that go with them. ReadMeasure splits the text, looks up both halves and returns
 * either a Measure or an error carrying the caller's context. MeasureName joins the same two parts
 * again, so its result has the form that ReadMeasure takes.
 */
#include "mirl/sweep/measure.hpp"

#include <algorithm>
#include <array>

#include "mirl/base/name_suggestion.hpp"
#include "mirl/base/text.hpp"

namespace mirl {

static_assert(
    [] {
        for (std::size_t i = 0; i < kMeasureKinds.size(); ++i) {
            if (static_cast<std::size_t>(kMeasureKinds[i].kind) != i) return false;
        }
        return true;
    }(),
    "kMeasureKinds lists the kinds in their order, so that NameOf can index it");

std::span<const std::string_view> MeasureKindNames() {
    // Static storage keeps the array alive after the call, so the returned span stays valid.
    static constexpr auto kNames = [] {
        std::array<std::string_view, kMeasureKinds.size()> names{};
        for (std::size_t i = 0; i < names.size(); ++i)
            names[i] = kMeasureKinds[i].name;
        return names;
    }();
    return kNames;
}

std::optional<MeasureKind> FindMeasureKind(std::string_view name) {
    const auto* const found =
        std::find_if(kMeasureKinds.begin(), kMeasureKinds.end(),
                     [&](const MeasureKindName& k) { return k.name == name; });
    if (found == kMeasureKinds.end()) return std::nullopt;
    return found->kind;
}

std::string_view NameOf(MeasureKind kind) {
    return kMeasureKinds[static_cast<std::size_t>(kind)].name;
}

std::string MeasureName(const Measure& measure) {
    return std::string(NameOf(measure.kind)) + ":" + std::string(measure.variable.name);
}

std::string_view MeasureUnit(const Measure& measure) {
    // Settle yields a time whatever the variable is; the other kinds yield a value in the
    // variable's own unit.
    return measure.kind == MeasureKind::Settle ? std::string_view("days") : measure.variable.unit;
}

Result<Measure> ReadMeasure(std::string_view text, std::string_view context) {
    // Only the first colon splits: "mean:A:B" gives the kind "mean" and the variable name "A:B".
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return Error("expected KIND:VAR" + std::string(context));
    }
    const std::string_view kindName = text.substr(0, colon);
    const std::string_view variableName = text.substr(colon + 1);
    const std::optional<MeasureKind> kind = FindMeasureKind(kindName);
    if (!kind) {
        // The kinds are spelled out here apart from kMeasureKinds, so a new kind has to be added
        // in both places.
        return Error("unknown measure " + Quoted(kindName) +
                     " (final, mean, min, max, amplitude or settle)" + std::string(context) +
                     DidYouMean(kindName, MeasureKindNames()));
    }
    const std::optional<MarketVariable> variable = FindVariable(variableName);
    if (!variable) {
        return Error(UnknownName("variable", variableName, VariableNames(), context));
    }
    return Measure{*kind, *variable};
}

} // namespace mirl
