#include "mirl/cli/scenario_saving.hpp"

#include "mirl/base/error.hpp"
#include "mirl/cli/atomic_file.hpp"
#include "mirl/scenario/scenario_writer.hpp"

namespace mirl {

void SaveScenario(const std::string& path, const Scenario& scenario) {
    // A file the reader would refuse is not written.
    if (scenario.changes.size() > kMostChanges) {
        throw Failure(Error(std::to_string(scenario.changes.size()) +
                            " changes, more than a scenario holds (at most " +
                            std::to_string(kMostChanges) + "): nothing written to '" + path + "'"));
    }
    AtomicFile file;
    file.Open(path);
    file.Write(FormatScenario(scenario));
    file.Commit();
}

} // namespace mirl
