/*
 * Builds the sweep's CSV text, with parameters first and measures after them in plan order, so
 * that header and rows line up. A row's values are found from the run number alone.
 */
#include "mirl/sweep/sweep_csv.hpp"

#include <cmath>

#include "mirl/base/text.hpp"

namespace mirl {

std::string SweepCsvHeader(const SweepPlan& plan) {
    std::string header;
    for (const SweepParameter& parameter : plan.parameters) {
        header += parameter.name;
        header += ',';
    }
    for (const Measure& measure : plan.measures) {
        header += MeasureName(measure);
        header += ',';
    }
    // Each field adds a comma after itself; the last one becomes the line end.
    header.back() = '\n';
    return header;
}

void AppendSweepRow(std::string& out, const SweepPlan& plan, std::int64_t run,
                    std::span<const double> measures) {
    for (std::size_t p = 0; p < plan.parameters.size(); ++p) {
        AppendShortest(out, plan.parameters[p].values[ValueIndex(plan.parameters, run, p)]);
        out += ',';
    }
    for (std::size_t m = 0; m < measures.size(); ++m) {
        // Only settle's NaN leaves the field empty; a NaN of another kind is written out.
        const bool never = plan.measures[m].kind == MeasureKind::Settle && std::isnan(measures[m]);
        if (!never) AppendShortest(out, measures[m]);
        out += ',';
    }
    out.back() = '\n';
}

} // namespace mirl
