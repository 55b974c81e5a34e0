/*
 * Binds scenario reading and writing, single runs and sweeps to Python. Helpers in mirl::python
 * turn the Python arguments into C++ scenarios, the library does the work, and the outcome goes
 * back as tuples, text or arrays. Reading returns a scenario's fault as a value, while writing
 * raises OSError. A sweep keeps state between calls: a PlannedSweep is built once, its shards are
 * run, and the rows of all runs are handed back to it for the table or the CSV text.
 */
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>

#include "mirl/base/file_replacement.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/scenario_writer.hpp"
#include "planned_sweep.hpp"
#include "python_scenario.hpp"
#include "run_columns.hpp"

// mirl._core: the compiled half of the mirl package. The package's __init__.py gives it its
// Python face (mirl.run, mirl.Scenario, mirl.sweep); what is here takes and gives plain Python
// objects and NumPy arrays.

namespace py = pybind11;
using namespace mirl;

namespace {

/// A scenario read: (fields, None), or (None, (file, line, column, message)).
py::tuple ScenarioTuple(const Result<Scenario>& read) {
    // The fault is returned, not raised, so that Python gets file, line and column as separate
    // values. Exactly one of the two places in the tuple is None.
    if (!read) {
        const Error& error = read.error();
        return py::make_tuple(py::none(),
                              py::make_tuple(error.file, error.line, error.column, error.what));
    }
    return py::make_tuple(python::FieldsOf(read.value()), py::none());
}

/// Raises OSError with the error's text when `status` is a failure.
void RaiseIfFailed(const Status& status) {
    if (status) return;
    // The Python error has to be set first, since error_already_set picks up the one that is
    // pending when it is constructed.
    PyErr_SetString(PyExc_OSError, status.error().Text().c_str());
    throw py::error_already_set();
}

/// Writes a scenario's file through the programs' one way of replacing a file: whole or not at
/// all, a link followed, an existing file's permissions kept.
void WriteScenario(py::handle scenario, const std::string& path) {
    // The text is made in full before the path is opened, so a scenario that cannot be written out
    // leaves an existing file untouched.
    const Result<std::string> text = ScenarioFileText(python::ScenarioOf(scenario, "scenario"));
    if (!text) {
        // An Error makes a failed Status, so this call throws and the text is used below only when
        // there is one.
        RaiseIfFailed(Error(text.error().what + ": nothing written to '" + path + "'"));
    }
    FileReplacement file;
    // The order matters: each step raises on failure and skips the rest, so Commit is reached only
    // after a complete Write.
    RaiseIfFailed(file.Open(path));
    RaiseIfFailed(file.Write(*text));
    RaiseIfFailed(file.Commit());
}

} // namespace

// The name _core has to match the extension module's file name, or Python's import does not find
// the init function.
PYBIND11_MODULE(_core, m) {
    m.doc() = "The compiled part of mirl: runs, scenario files and sweeps of the Mirl market.";

    m.def(
        "read_scenario",
        [](const std::string& path) { return ScenarioTuple(ReadScenarioFile(path)); },
        py::arg("path"),
        "Reads a scenario file: (fields, None), or (None, (file, line, column, message)).");
    m.def(
        "parse_scenario",
        [](const std::string& text, const std::string& name) {
            return ScenarioTuple(ParseScenario(text, name));
        },
        py::arg("text"), py::arg("name"),
        "Reads a scenario from its TOML text; `name` names it in an error.");
    m.def(
        "format_scenario",
        [](py::handle scenario) {
            return FormatScenario(python::ScenarioOf(scenario, "scenario"));
        },
        py::arg("scenario"),
        "The TOML text of a mirl.Scenario, as mirl-sim --save-scenario writes it.");
    m.def("write_scenario", &WriteScenario, py::arg("scenario"), py::arg("path"),
          "Writes a mirl.Scenario's file, replacing it whole or not at all.");
    m.def(
        "run",
        [](py::handle scenario, py::handle controls, py::handle start, py::handle changes,
           py::handle ticks, py::handle every, py::handle vars) {
            // OptionsOf gathers the loose arguments into a Scenario of their own, which
            // MergedRunOf then combines with the given one.
            const Scenario options =
                python::OptionsOf(controls, start, changes, ticks, every, vars);
            const MergedRun run = python::MergedRunOf(scenario, options);
            // An interval of 0 or less is passed on as 1, while 5 stays 5.
            return python::RunColumns(run, run.every > 0 ? run.every : 1);
        },
        py::arg("scenario"), py::arg("controls"), py::arg("start"), py::arg("changes"),
        py::arg("ticks"), py::arg("every"), py::arg("vars"),
        "Runs the market as mirl-sim runs the same setup; the rows as a dict of NumPy arrays.");

    // The names pair with the constructor's handles by position, so both lists must keep the same
    // order.
    py::class_<python::PlannedSweep>(m, "PlannedSweep",
                                     "A sweep checked and ready to run, shard by shard.")
        .def(py::init<py::handle, py::handle, py::handle, py::handle, py::handle, py::handle,
                      py::handle, py::handle>(),
             py::arg("scenario"), py::arg("controls"), py::arg("start"), py::arg("changes"),
             py::arg("ticks"), py::arg("vary"), py::arg("measures"), py::arg("window"))
        .def_property_readonly("run_count", &python::PlannedSweep::runCount)
        .def("shard", &python::PlannedSweep::Shard, py::arg("shard"), py::arg("shards"),
             py::arg("jobs"), "The measures of shard K of N, a row per run.")
        .def("columns", &python::PlannedSweep::Columns, py::arg("results"),
             "The table of every run from their measures.")
        .def("csv", &python::PlannedSweep::Csv, py::arg("results"),
             "The CSV text of every run, as mirl-sim sweep writes it.");
}
