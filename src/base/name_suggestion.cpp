/*
 * Finds the listed name closest to a mistyped one and words the "did you mean" ending of an error
 * message. UnknownName calls DidYouMean, which calls NearestName; that tries equality but for case
 * first, and only then measures edit distances, within a limit set by the length of the given
 * text. The lists it can be asked about are built at compile time from the control and variable
 * tables, so a new table row is offered without a change here.
 */
#include "mirl/base/name_suggestion.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "mirl/base/text.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/model/parameter_table.hpp"

namespace mirl {

namespace {

char Folded(char c) {
    // Folds ASCII letters only and ignores the locale; bytes of a longer UTF-8 character pass
    // unchanged and count as one edit each.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualButForCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first: std::equal reads as many characters of `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Folded(x) == Folded(y);
           });
}

/// Edits from `a` to `b`, case aside: insertions, deletions, substitutions and swaps of two
/// neighbours (the optimal string alignment distance).
std::size_t Edits(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    std::vector<std::size_t> table((n + 1) * (m + 1));
    // Cell (i, j) holds the edits between the first i characters of `a` and the first j of `b`,
    // row after row in one vector.
    const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& {
        return table[i * (m + 1) + j];
    };
    for (std::size_t i = 0; i <= n; ++i)
        at(i, 0) = i;
    for (std::size_t j = 0; j <= m; ++j)
        at(0, j) = j;
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // A swap costs 1 from two cells back: "ab" to "ba" gives 1 here, where two
            // substitutions would give 2.
            if (i > 1 && j > 1 && Folded(a[i - 1]) == Folded(b[j - 2]) &&
                Folded(a[i - 2]) == Folded(b[j - 1])) {
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
            }
        }
    }
    return at(n, m);
}

std::size_t MostEdits(std::string_view given) {
    if (given.size() < 3) return 0;
    return given.size() <= 5 ? 1 : 2;
}

/// The names of a table's entries.
template <class Table> constexpr auto NamesOf(const Table& table) {
    std::array<std::string_view, std::tuple_size_v<Table>> names{};
    for (std::size_t i = 0; i < table.size(); ++i)
        names[i] = table[i].name;
    return names;
}

constexpr auto kControlNames = NamesOf(kControls);
constexpr auto kVariableNames = NamesOf(kMarketVariables);
constexpr auto kParameterNames = [] {
    std::array<std::string_view, kControlNames.size() + kVariableNames.size()> names{};
    std::copy(kControlNames.begin(), kControlNames.end(), names.begin());
    std::copy(kVariableNames.begin(), kVariableNames.end(), names.begin() + kControlNames.size());
    return names;
}();

} // namespace

std::optional<std::string_view> NearestName(std::string_view given,
                                            std::span<const std::string_view> names) {
    std::optional<std::string_view> equal;
    std::size_t equals = 0;
    for (const std::string_view name : names) {
        if (EqualButForCase(given, name)) {
            equal = name;
            ++equals;
        }
    }
    if (equals == 1) return equal;
    // Also reached when one name is listed twice.
    if (equals > 1) return std::nullopt;

    // Names far longer or shorter than the given one cannot be close: skip them unmeasured.
    const std::size_t most = MostEdits(given);
    std::optional<std::string_view> nearest;
    // One above the limit, so a name past the limit never becomes `nearest`.
    std::size_t fewest = most + 1;
    bool tied = false;
    for (const std::string_view name : names) {
        // Each edit changes the length by at most one, so this difference is a lower bound on the
        // distance.
        const std::size_t apart =
            name.size() > given.size() ? name.size() - given.size() : given.size() - name.size();
        if (apart > most) continue;
        const std::size_t edits = Edits(given, name);
        if (edits < fewest) {
            fewest = edits;
            nearest = name;
            // A nearer name cancels a tie among farther ones: distances 2, 2, 1 give the third.
            tied = false;
        } else if (edits == fewest) {
            tied = true;
        }
    }
    if (tied) return std::nullopt;
    return nearest;
}

std::string DidYouMean(std::string_view given, std::span<const std::string_view> names) {
    const std::optional<std::string_view> nearest = NearestName(given, names);
    if (!nearest) return {};
    return "; did you mean " + Quoted(*nearest) + "?";
}

std::string UnknownName(std::string_view kind, std::string_view name,
                        std::span<const std::string_view> names, std::string_view context) {
    // Only `name` is escaped and shortened; `kind` and `context` go in as they are.
    return "unknown " + std::string(kind) + " " + Quoted(name) + std::string(context) +
           DidYouMean(name, names);
}

std::span<const std::string_view> ControlNames() {
    return kControlNames;
}

std::span<const std::string_view> VariableNames() {
    return kVariableNames;
}

std::span<const std::string_view> ParameterNames() {
    return kParameterNames;
}

} // namespace mirl
