#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace mirl {

/// A series as the chart reads it: values at increasing days, borrowed from whoever holds them.
/// NaN and infinite values are gaps the line passes over.
struct SeriesView {
    std::span<const double> days;   ///< increasing; as many as values
    std::span<const double> values; ///< one per day

    std::size_t size() const { return values.size(); }
    bool empty() const { return values.empty(); }
};

/// A series that owns its points.
struct SeriesPoints {
    std::vector<double> days;
    std::vector<double> values;

    void Append(double day, double value) {
        days.push_back(day);
        values.push_back(value);
    }
    SeriesView View() const { return {days, values}; }
};

} // namespace mirl
