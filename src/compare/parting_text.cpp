#include "mirl/compare/parting_text.hpp"

#include "mirl/base/text.hpp"
#include "mirl/model/market_variables.hpp"
#include "mirl/scenario/csv_rows.hpp"

namespace mirl {

namespace {

std::string Shortest(double value) {
    char text[32];
    return std::string(text, AppendShortest(text, value));
}

} // namespace

std::string PartingText(const Parting& parting, std::span<const std::string> names,
                        std::int64_t steps) {
    const std::string first = Quoted(names[parting.first]);
    const std::string second = Quoted(names[parting.second]);
    const std::string pair = first + " and " + second;
    if (!parting.step) {
        return pair + " are identical over " + std::to_string(steps) +
               (steps == 1 ? " step" : " steps");
    }
    const std::string where = *parting.step == 0
                                  ? "at the start (day " + Shortest(parting.day) + ")"
                                  : "after step " + std::to_string(*parting.step) + " (day " +
                                        Shortest(parting.day) + ")";
    const std::string name(kMarketVariables[parting.variable].name);
    return pair + " first differ " + where + ": " + name + " is " + Shortest(parting.firstValue) +
           " in " + first + " and " + Shortest(parting.secondValue) + " in " + second;
}

} // namespace mirl
