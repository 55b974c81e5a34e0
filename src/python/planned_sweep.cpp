/*
 * Checks a sweep given as Python objects, runs one shard of it at a time on worker threads, and
 * turns the results into columns or CSV text. The constructor fills plan_ or raises; the later
 * calls only read it. Shard gives a row per run and a column per measure. Columns and Csv need the
 * rows of the whole sweep in run order, so the arrays of several shards have to be joined first.
 * The checks made here raise TypeError for a wrong type and ValueError for a wrong value.
 */
#include "planned_sweep.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <span>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "mirl/base/text.hpp"
#include "mirl/sweep/decimal_range.hpp"
#include "mirl/sweep/sweep_csv.hpp"
#include "mirl/sweep/sweep_execution.hpp"
#include "mirl/sweep/sweep_limits.hpp"
#include "python_scenario.hpp"

namespace py = pybind11;

namespace mirl::python {

namespace {

constexpr int kMostJobs = 1024;
// The wait Shard allows between two looks for Python signals, which sets how soon Ctrl+C is
// noticed.
constexpr auto kWake = std::chrono::milliseconds(50);

std::string TypeName(py::handle value) {
    return py::str(py::type::handle_of(value).attr("__name__"));
}

/// The values of one varied parameter: a decimal range "FROM:TO:STEP", worked out as mirl-sim
/// works it out, or a sequence of numbers, none twice.
std::vector<double> ValuesOf(py::handle given, const std::string& what) {
    if (py::isinstance<py::str>(given)) {
        const std::string text = given.cast<std::string>();
        const std::size_t first = text.find(':');
        // Without a first colon, second becomes npos as well, so the test below covers both. In
        // "0:1:0.25" the colons are at 1 and 3, giving "0", "1" and "0.25"; "0:1" and "0:1:2:3"
        // are refused.
        const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
        if (second == std::string::npos || text.find(':', second + 1) != std::string::npos) {
            throw py::value_error("expected \"FROM:TO:STEP\" or a list of numbers in " + what +
                                  ", not " + Quoted(text));
        }
        const std::string_view view(text);
        Result<std::vector<double>> range =
            RangeValues(view.substr(0, first), view.substr(first + 1, second - first - 1),
                        view.substr(second + 1), kMostRuns);
        if (!range) throw py::value_error(range.error().what + " in " + what);
        return std::move(range).value();
    }
    if (!py::isinstance<py::sequence>(given)) {
        throw py::type_error(what + " must be \"FROM:TO:STEP\" or a sequence of numbers, not " +
                             TypeName(given));
    }
    std::vector<double> values;
    const py::sequence items = py::reinterpret_borrow<py::sequence>(given);
    if (items.size() == 0) throw py::value_error(what + " has no value");
    for (const py::object item : items) {
        // Python's bool is a kind of int and would otherwise pass as 0 or 1.
        if (py::isinstance<py::bool_>(item) || py::isinstance<py::str>(item) ||
            !py::hasattr(item, "__float__")) {
            throw py::type_error("the values in " + what + " must be numbers, not " +
                                 TypeName(item));
        }
        // PyFloat_AsDouble returns -1.0 for a failure and for a real -1 alike; only PyErr_Occurred
        // tells them apart.
        const double value = PyFloat_AsDouble(item.ptr());
        if (value == -1.0 && PyErr_Occurred()) throw py::error_already_set();
        if (!std::isfinite(value)) {
            throw py::value_error("the values in " + what + " must be finite numbers, not " +
                                  ShortestText(value));
        }
        // Compared as doubles, so 1 and 1.0 count as the same value. NaN, which equals nothing,
        // has already been refused.
        if (std::find(values.begin(), values.end(), value) != values.end()) {
            throw py::value_error("value " + ShortestText(value) + " listed twice in " + what);
        }
        values.push_back(value);
    }
    return values;
}

Measure MeasureOf(py::handle given, const std::string& what) {
    if (!py::isinstance<py::str>(given)) {
        throw py::type_error(what + " must be a str \"KIND:VAR\", not " + TypeName(given));
    }
    const std::string text = given.cast<std::string>();
    const std::size_t colon = text.find(':');
    // Looked for here so that a text without a colon gets a message showing the form; ReadMeasure
    // judges the rest.
    if (colon == std::string::npos) {
        throw py::value_error("expected KIND:VAR in " + what + ", not " + Quoted(text));
    }
    Result<Measure> measure = ReadMeasure(text, " in " + what);
    if (!measure) throw py::value_error(measure.error().what);
    return measure.value();
}

int JobsOf(py::handle jobs) {
    // hardware_concurrency may return 0 when the number is unknown, hence at least one thread.
    if (jobs.is_none()) return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // PyIndex_Check admits other integer types, such as NumPy's, but no float: 2.0 is refused, not
    // cut to 2.
    if (py::isinstance<py::bool_>(jobs) || !PyIndex_Check(jobs.ptr())) {
        throw py::type_error("jobs must be an int, not " + TypeName(jobs));
    }
    const auto count =
        py::cast<long long>(py::reinterpret_steal<py::int_>(PyNumber_Index(jobs.ptr())));
    // Checked as long long, before the narrowing to int could change the number.
    if (count < 1 || count > kMostJobs) {
        throw py::value_error("jobs must be from 1 to " + std::to_string(kMostJobs) + ", not " +
                              std::to_string(count));
    }
    return static_cast<int>(count);
}

} // namespace

// Checks vary, measures, window and the base run in that order. The first fault raises, so an
// object exists only with a complete plan.
PlannedSweep::PlannedSweep(py::handle scenario, py::handle controls, py::handle start,
                           py::handle changes, py::handle ticks, py::handle vary,
                           py::handle measures, py::handle window) {
    if (!py::isinstance<py::dict>(vary)) {
        throw py::type_error("vary must be a dict {name: values}, not " + TypeName(vary));
    }
    std::int64_t runs = 1;
    // A dict keeps its insertion order, so the parameters, and the columns made from them, stand
    // as the caller wrote them.
    for (const auto& [key, values] : py::reinterpret_borrow<py::dict>(vary)) {
        if (!py::isinstance<py::str>(key)) {
            throw py::type_error("a name in vary must be a str, not " + TypeName(key));
        }
        const std::string name = key.cast<std::string>();
        const std::string what = "vary[" + Quoted(name) + "]";
        Result<SweepParameter> named = ParameterNamed(name, " in vary");
        if (!named) throw py::value_error(named.error().what);
        SweepParameter parameter = std::move(named).value();
        parameter.values = ValuesOf(values, what);
        if (const Status checked = CheckParameterValues(parameter); !checked) {
            throw py::value_error(checked.error().what + " in " + what);
        }
        const auto count = static_cast<std::int64_t>(parameter.values.size());
        // Dividing first keeps the product from overflowing, and a total past the limit stays past
        // it. With a limit of 10, counts 4 and 3 would give 4 > 10 / 3 = 3 and so 11. The division
        // needs a count above 0; ValuesOf refuses an empty sequence.
        runs = runs > kMostRuns / count ? kMostRuns + 1 : runs * count;
        plan_.parameters.push_back(std::move(parameter));
    }
    if (runs > kMostRuns) {
        throw py::value_error("vary gives more than the " + std::to_string(kMostRuns) +
                              " runs a sweep may have");
    }

    // A str is itself a sequence and would be read letter by letter, so it is refused by name.
    if (py::isinstance<py::str>(measures) || !py::isinstance<py::sequence>(measures)) {
        throw py::type_error("measures must be a list of \"KIND:VAR\", not " + TypeName(measures));
    }
    const py::sequence measureItems = py::reinterpret_borrow<py::sequence>(measures);
    for (std::size_t i = 0; i < measureItems.size(); ++i) {
        const std::string what = "measures[" + std::to_string(i) + "]";
        const Measure measure = MeasureOf(measureItems[i], what);
        // Kind and variable decide, not the text as given. A repeated measure would also claim the
        // same key twice in Columns.
        const bool listed =
            std::any_of(plan_.measures.begin(), plan_.measures.end(), [&](const Measure& m) {
                return m.kind == measure.kind && m.variable.member == measure.variable.member;
            });
        if (listed) {
            throw py::value_error("measure " + Quoted(MeasureName(measure)) + " listed twice in " +
                                  what);
        }
        plan_.measures.push_back(measure);
    }
    if (plan_.measures.empty()) {
        throw py::value_error("nothing to measure: name at least one \"KIND:VAR\" in measures");
    }

    if (!window.is_none()) {
        if (py::isinstance<py::bool_>(window) || py::isinstance<py::str>(window) ||
            !py::hasattr(window, "__float__")) {
            throw py::type_error("window must be a number of days, not " + TypeName(window));
        }
        const double days = PyFloat_AsDouble(window.ptr());
        if (days == -1.0 && PyErr_Occurred()) throw py::error_already_set();
        // Written as a negation to catch NaN too, for which days <= 0 would be false.
        if (!(days > 0) || !std::isfinite(days)) {
            throw py::value_error("window must be a number of days above 0, not " +
                                  ShortestText(days));
        }
        plan_.windowDays = days;
    }

    // A sweep takes no every and no vars, so both are passed as None.
    const Scenario options = OptionsOf(controls, start, changes, ticks, py::none(), py::none());
    plan_.base = MergedRunOf(scenario, options);
    // Tested on the merged run, not on the ticks argument alone.
    if (plan_.base.ticks < 1) {
        throw py::value_error("the runs of a sweep need at least one tick: give ticks");
    }
}

std::int64_t PlannedSweep::runCount() const {
    return RunCount(plan_.parameters);
}

// Shards count from 1. Row 0 of the array is the first run of this shard, not of the sweep.
py::array_t<double> PlannedSweep::Shard(std::int64_t shard, std::int64_t shards,
                                        py::handle jobs) const {
    if (shards < 1 || shards > kMostRuns || shard < 1 || shard > shards) {
        throw py::value_error(
            "expected a shard K of N with 1 <= K <= N <= " + std::to_string(kMostRuns) + ", not " +
            std::to_string(shard) + " of " + std::to_string(shards));
    }
    const int threads = JobsOf(jobs);
    const RunRange runs = ShardRange(runCount(), shard, shards);
    const std::size_t width = plan_.measures.size();
    py::array_t<double> results(
        {static_cast<py::ssize_t>(runs.count), static_cast<py::ssize_t>(width)});
    // With more shards than runs some shards are empty; they give an array of 0 rows.
    if (runs.count == 0) return results;
    // Fetched while the GIL is held, because take writes through it when no Python object may be
    // touched.
    double* const out = results.mutable_data();

    if (const Status memory = CheckSweepMemory(plan_, runs, threads); !memory) {
        throw py::value_error(memory.error().what);
    }

    // The rows are taken in run order as the first runs are done, as the runner writes them, and
    // their slots released for the runs that wait.
    std::stop_source stop;
    bool interrupted = false;
    {
        // Lets other Python threads run meanwhile. Declared before execution, it is destroyed
        // after it, so the GIL is taken back only once the execution is gone.
        py::gil_scoped_release released;
        SweepExecution execution(plan_, runs, threads, stop.get_token());
        std::int64_t taken = 0;
        // Here ready counts from the shard's start: with 3 taken and 5 ready, rows 3 and 4 are
        // copied, then Release(5) follows. At 2 measures a run, row 3 starts at out + 6. Copying
        // has to come before the release, which gives the slots away.
        const auto take = [&](std::int64_t ready) {
            for (; taken < ready; ++taken) {
                const std::span<const double> row = execution.Results(taken);
                std::copy(row.begin(), row.end(), out + static_cast<std::size_t>(taken) * width);
            }
            execution.Release(taken);
        };
        // Leaves also when the execution has ended short of the count, so as not to wait for rows
        // that will not come.
        while (taken < runs.count && !execution.ended()) {
            take(execution.WaitReady(kWake));
            const py::gil_scoped_acquire held;
            // Needs the GIL. Nonzero means that a signal handler raised, as Ctrl+C does with
            // KeyboardInterrupt; the error stays set until it is thrown below.
            if (PyErr_CheckSignals() != 0) {
                interrupted = true;
                stop.request_stop();
                break;
            }
        }
        if (!interrupted) {
            // A wait of 0 collects what became ready since the last turn; the one after Finish
            // collects the remainder.
            take(execution.WaitReady(std::chrono::milliseconds(0)));
            execution.Finish(); // rethrows what a thread threw
            take(execution.WaitReady(std::chrono::milliseconds(0)));
        }
    }
    // Thrown outside the block, because error_already_set needs the GIL to fetch the pending
    // error.
    if (interrupted) throw py::error_already_set();
    return results;
}

// The pointer leads into results and is valid only while that array lives. Callers index it as run
// * width, so the rows must be contiguous.
const double* PlannedSweep::Rows(const py::array_t<double>& results) const {
    const auto width = static_cast<py::ssize_t>(plan_.measures.size());
    if (results.ndim() != 2 || results.shape(0) != runCount() || results.shape(1) != width) {
        throw py::value_error("expected the measures of " + std::to_string(runCount()) + " runs, " +
                              std::to_string(width) + " a run");
    }
    return results.data();
}

py::dict PlannedSweep::Columns(const py::array_t<double>& given) const {
    // c_style makes the rows contiguous, copying a transposed array, for example; results keeps
    // such a copy alive while rows points into it.
    const py::array_t<double, py::array::c_style | py::array::forcecast> results(given);
    const double* const rows = Rows(results);
    const std::int64_t count = runCount();
    const std::size_t width = plan_.measures.size();
    py::dict columns;
    for (std::size_t p = 0; p < plan_.parameters.size(); ++p) {
        py::array_t<double> column(count);
        double* const out = column.mutable_data();
        for (std::int64_t run = 0; run < count; ++run) {
            out[run] = plan_.parameters[p].values[ValueIndex(plan_.parameters, run, p)];
        }
        columns[py::str(plan_.parameters[p].name)] = column;
    }
    for (std::size_t m = 0; m < width; ++m) {
        py::array_t<double> column(count);
        double* const out = column.mutable_data();
        for (std::int64_t run = 0; run < count; ++run) {
            // With 3 measures, measure 1 of run 2 is at 2 * 3 + 1 = 7.
            out[run] = rows[static_cast<std::size_t>(run) * width + m];
        }
        columns[py::str(MeasureName(plan_.measures[m]))] = column;
    }
    return columns;
}

std::string PlannedSweep::Csv(const py::array_t<double>& given) const {
    const py::array_t<double, py::array::c_style | py::array::forcecast> results(given);
    const double* const rows = Rows(results);
    const std::size_t width = plan_.measures.size();
    std::string text = SweepCsvHeader(plan_);
    // A row's place alone decides which run it is credited to, so shards must be joined in shard
    // order.
    for (std::int64_t run = 0; run < runCount(); ++run) {
        AppendSweepRow(
            text, plan_, run,
            std::span<const double>(rows + static_cast<std::size_t>(run) * width, width));
    }
    return text;
}

} // namespace mirl::python
