/*
 * Reads a scenario file and splits its either-or result: the scenario is returned, or nothing with
 * the formatted reason in `error`, which success leaves untouched.
 */
#include "mirl/app/scenario_opening.hpp"

#include <variant>

#include "mirl/scenario/scenario_parser.hpp"

namespace mirl {

std::optional<Scenario> ReadOpeningScenario(const std::string& path, std::string& error) {
    ScenarioOrError read = ReadScenarioFile(path);
    if (const auto* failure = std::get_if<ScenarioError>(&read)) {
        error = FormatScenarioError(*failure);
        return std::nullopt;
    }
    return std::get<Scenario>(std::move(read));
}

} // namespace mirl
