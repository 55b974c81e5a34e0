/*
 * Words one pair's result as a single sentence, taking the identical or the parted form by whether
 * the parting holds a step.
 */
#include "mirl/compare/parting_text.hpp"

#include "mirl/base/text.hpp"
#include "mirl/model/market_variables.hpp"

namespace mirl {

std::string PartingText(const Parting& parting, std::span<const std::string> names,
                        std::int64_t steps) {
    // The parting's run numbers index names directly, so names needs an entry for each run, in the
    // comparison's order.
    const std::string first = Quoted(names[parting.first]);
    const std::string second = Quoted(names[parting.second]);
    const std::string pair = first + " and " + second;
    if (!parting.step) {
        return pair + " are identical over " + std::to_string(steps) +
               (steps == 1 ? " step" : " steps");
    }
    const std::string where = *parting.step == 0
                                  ? "at the start (day " + ShortestText(parting.day) + ")"
                                  : "after step " + std::to_string(*parting.step) + " (day " +
                                        ShortestText(parting.day) + ")";
    // The variable index, like the day and the two values, means something only once step is set,
    // which the early return above ensures.
    const std::string name(kMarketVariables[parting.variable].name);
    return pair + " first differ " + where + ": " + name + " is " +
           ShortestText(parting.firstValue) + " in " + first + " and " +
           ShortestText(parting.secondValue) + " in " + second;
}

} // namespace mirl
