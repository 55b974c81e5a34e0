#include "mirl/cli/scenario_saving.hpp"

#include "mirl/base/error.hpp"
#include "mirl/cli/atomic_file.hpp"
#include "mirl/scenario/scenario_writer.hpp"

namespace mirl {

void SaveScenario(const std::string& path, const Scenario& scenario) {
    // A file the reader would refuse is not written.
    const Result<std::string> text = ScenarioFileText(scenario);
    if (!text) throw Failure(Error(text.error().what + ": nothing written to '" + path + "'"));
    AtomicFile file;
    file.Open(path);
    file.Write(*text);
    file.Commit();
}

} // namespace mirl
