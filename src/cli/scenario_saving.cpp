#include "mirl/cli/scenario_saving.hpp"

#include "mirl/cli/atomic_file.hpp"
#include "mirl/scenario/scenario_writer.hpp"

namespace mirl {

void SaveScenario(const std::string& path, const Scenario& scenario) {
    AtomicFile file;
    file.Open(path);
    file.Write(FormatScenario(scenario));
    file.Commit();
}

} // namespace mirl
