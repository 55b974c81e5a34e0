/*
 * Copies a market's variables into an end state through the member pointers of kMarketVariables,
 * index for index.
 */
#include "mirl/scenario/scenario.hpp"

namespace mirl {

EndState EndState::Of(const Market& market, std::int64_t ticks) {
    EndState end;
    end.ticks = ticks;
    for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
        end.values[i] = market.*kMarketVariables[i].member;
    }
    return end;
}

} // namespace mirl
