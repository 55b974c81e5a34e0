/*
 * Turns Python objects into the C++ Scenario and MergedRun types and back, checking values on the
 * way in. Small converters for text, numbers, dicts and sequences sit at the bottom; those for
 * controls, start values, changes, variables and the end state build on them, and ScenarioOf and
 * OptionsOf put the results together. A `what` string travels down the calls and grows by field,
 * index or key, so that an error names the exact place. MergedRunOf is the last step: it takes a
 * file, an object or None, merges the options from OptionsOf into it, and then checks what depends
 * on the merged length. Faults leave as C++ exceptions that pybind11 turns into Python ones, so
 * the code needs the interpreter lock held.
 */
#include "python_scenario.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "mirl/base/name_suggestion.hpp"
#include "mirl/base/text.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/change_author.hpp"
#include "mirl/scenario/control_text.hpp"
#include "mirl/scenario/scenario_parser.hpp"
#include "mirl/scenario/variable_setting.hpp"

namespace py = pybind11;

namespace mirl::python {

namespace {

// Gives the bare class name, so a message reads "not list" rather than showing the whole type
// object.
std::string TypeName(py::handle value) {
    return py::str(py::type::handle_of(value).attr("__name__"));
}

// Being noreturn, it lets callers go on after the call as if the type were right, with no return
// of their own.
[[noreturn]] void WrongType(py::handle value, const std::string& what, const char* expected) {
    throw py::type_error(what + " must be " + expected + ", not " + TypeName(value));
}

std::string TextOf(py::handle value, const std::string& what) {
    if (!py::isinstance<py::str>(value)) WrongType(value, what, "a str");
    return value.cast<std::string>();
}

/// An int, or anything else that is a whole number to Python (NumPy's integers); bool is not.
std::int64_t WholeOf(py::handle value, const std::string& what) {
    // Python's bool is a subclass of int and passes PyIndex_Check, so it has to be ruled out by
    // name or True would count as 1. A float has no __index__ and is refused too, even 3.0.
    if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr())) {
        WrongType(value, what, "an int");
    }
    // PyNumber_Index returns a new reference, which the steal hands to `whole` to release.
    const py::int_ whole = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    int overflow = 0;
    // This variant reports a number too large through the flag and sets no Python error, so the
    // ValueError below can be thrown with nothing to clear first.
    const long long number = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
    if (overflow != 0) throw py::value_error(what + " is out of the range of a 64-bit integer");
    return number;
}

// As above with an inclusive lower bound: with `least` 1, a 1 passes and a 0 raises ValueError.
std::int64_t WholeOf(py::handle value, const std::string& what, std::int64_t least) {
    const std::int64_t number = WholeOf(value, what);
    if (number < least) {
        throw py::value_error(what + " must be at least " + std::to_string(least) + ", not " +
                              std::to_string(number));
    }
    return number;
}

/// A finite number: an int or a float, or what NumPy gives for them; bool and str are not.
double NumberOf(py::handle value, const std::string& what) {
    // A bool would otherwise pass through its __index__. The __float__ test admits number-like
    // objects that are neither floats nor integers.
    if (py::isinstance<py::bool_>(value) || py::isinstance<py::str>(value) ||
        (!PyFloat_Check(value.ptr()) && !PyIndex_Check(value.ptr()) &&
         !py::hasattr(value, "__float__"))) {
        WrongType(value, what, "a number");
    }
    const double number = PyFloat_AsDouble(value.ptr());
    // -1.0 is both a valid result and the sign of failure, so only a pending Python error tells
    // them apart. An int too large for a double, such as 10**400, leaves here as Python's own
    // OverflowError.
    if (number == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    // NaN and both infinities convert without an error, so they need this test of their own.
    if (!std::isfinite(number)) {
        throw py::value_error(what + " must be a finite number, not " +
                              std::string(py::str(py::float_(number))));
    }
    return number;
}

// Borrowing adds a reference, so the returned dict stays valid independently of the caller's
// handle.
py::dict DictOf(py::handle value, const std::string& what) {
    if (!py::isinstance<py::dict>(value)) WrongType(value, what, "a dict");
    return py::reinterpret_borrow<py::dict>(value);
}

/// A list or a tuple (any sequence but a str).
py::sequence SequenceOf(py::handle value, const std::string& what, const char* expected) {
    // A str is itself a sequence: without this test "ab" would be read as the two items "a" and
    // "b".
    if (py::isinstance<py::str>(value) || !py::isinstance<py::sequence>(value)) {
        WrongType(value, what, expected);
    }
    return py::reinterpret_borrow<py::sequence>(value);
}

ControlId ControlNamed(const std::string& name, const std::string& what) {
    const std::optional<ControlId> id = FindControl(name);
    if (!id) throw py::value_error(UnknownName("control", name, ControlNames(), " in " + what));
    return *id;
}

MarketVariable VariableNamed(const std::string& name, const std::string& what) {
    const std::optional<MarketVariable> variable = FindVariable(name);
    if (!variable) {
        throw py::value_error(UnknownName("variable", name, VariableNames(), " in " + what));
    }
    return *variable;
}

// The control's value stays text; it is checked against the control here but not converted to a
// number.
std::string ControlTextOf(ControlId id, py::handle value, const std::string& what) {
    std::string text = TextOf(value, what);
    if (const Status checked = CheckControlText(id, text); !checked) {
        throw py::value_error(checked.error().what + " in " + what);
    }
    return text;
}

// One slot per control, placed by Index(id). A control absent from the dict keeps an empty
// optional, which stays distinct from one that was given a text.
std::array<std::optional<std::string>, kControlCount> ControlsOf(py::handle value,
                                                                 const std::string& what) {
    std::array<std::optional<std::string>, kControlCount> controls;
    for (const auto& [key, text] : DictOf(value, what)) {
        const std::string name = TextOf(key, "a control's name in " + what);
        const ControlId id = ControlNamed(name, what);
        controls[Index(id)] = ControlTextOf(id, text, what + "[" + Quoted(name) + "]");
    }
    return controls;
}

// Settings come out in the dict's own order, each holding the variable's member pointer rather
// than its name. The value must be finite and also pass the variable's own check.
std::vector<VariableSetting> StartOf(py::handle value, const std::string& what) {
    std::vector<VariableSetting> start;
    for (const auto& [key, number] : DictOf(value, what)) {
        const std::string name = TextOf(key, "a variable's name in " + what);
        const MarketVariable variable = VariableNamed(name, what);
        const double parsed = NumberOf(number, what + "[" + Quoted(name) + "]");
        if (const Status checked = CheckStartValue(variable, parsed); !checked) {
            throw py::value_error(checked.error().what + " in " + what);
        }
        start.push_back({variable.member, parsed});
    }
    return start;
}

/// A change: an object with tick, control, text and by (mirl.Change; by may be missing), or a
/// (tick, control, text) or (tick, control, text, by) tuple. A by of None says no author.
ScheduledChange ChangeOf(py::handle value, const std::string& what) {
    // `by` starts as None, so a change without an author needs no case of its own; the other three
    // are set in both branches below.
    py::object tick, control, text, by = py::none();
    // The attributes are tried before the sequence form, so a named tuple with these fields is
    // read by name, whatever the order of its items.
    if (py::hasattr(value, "tick") && py::hasattr(value, "control") && py::hasattr(value, "text")) {
        tick = value.attr("tick");
        control = value.attr("control");
        text = value.attr("text");
        if (py::hasattr(value, "by")) by = value.attr("by");
    } else {
        const py::sequence fields =
            SequenceOf(value, what, "a mirl.Change or a (tick, control, text) tuple");
        if (fields.size() != 3 && fields.size() != 4) {
            throw py::value_error(what + " must be (tick, control, text) or (tick, control, " +
                                  "text, by), not " + std::to_string(fields.size()) + " items");
        }
        tick = fields[0];
        control = fields[1];
        text = fields[2];
        if (fields.size() == 4) by = fields[3];
    }
    ScheduledChange change;
    // No lower bound or order is applied to the tick here: ScenarioOf checks both for a scenario's
    // changes, and MergedRunOf checks the options' ticks against the run.
    change.tick = WholeOf(tick, what + ".tick");
    change.control = ControlNamed(TextOf(control, what + ".control"), what);
    change.text = ControlTextOf(change.control, text, what + ".text");
    // With None the author stays an empty string, which FieldsOf turns back into None.
    if (!by.is_none()) {
        change.by = TextOf(by, what + ".by");
        if (const Status checked = CheckChangeAuthor(change.by); !checked) {
            throw py::value_error(checked.error().what + " in " + what + ".by");
        }
    }
    return change;
}

std::vector<ScheduledChange> ChangesOf(py::handle value, const std::string& what) {
    std::vector<ScheduledChange> changes;
    const py::sequence items = SequenceOf(value, what, "a list of changes");
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The index in the message counts from 0, as Python does: the third change is changes[2].
        changes.push_back(ChangeOf(items[i], what + "[" + std::to_string(i) + "]"));
    }
    return changes;
}

std::vector<MarketVariable> VarsOf(py::handle value, const std::string& what) {
    std::vector<MarketVariable> vars;
    const py::sequence names = SequenceOf(value, what, "a list of variable names");
    // An empty list is an error, not a way to ask for the default; that is what None is for, and
    // callers handle it before coming here.
    if (names.size() == 0) throw py::value_error(what + " names no variable");
    for (const py::object item : names) {
        const std::string name = TextOf(item, "a name in " + what);
        const MarketVariable variable = VariableNamed(name, what);
        // The search must come before the push_back, or each variable would find itself. The list
        // keeps the order in which the names were given.
        const bool listed = std::any_of(vars.begin(), vars.end(),
                                        [&](const MarketVariable& v) { return v.name == name; });
        if (listed) throw py::value_error("variable " + Quoted(name) + " listed twice in " + what);
        vars.push_back(variable);
    }
    return vars;
}

// None gives no text, while an empty str is kept as a text that is present.
std::optional<std::string> OptionalTextOf(py::handle value, const std::string& what) {
    if (value.is_none()) return std::nullopt;
    return TextOf(value, what);
}

// The end state must be complete: the values have to name every variable of kMarketVariables and
// no unknown one.
EndState EndOf(py::handle value, const std::string& what) {
    py::object ticks, values;
    if (py::hasattr(value, "ticks") && py::hasattr(value, "values")) {
        ticks = value.attr("ticks");
        values = value.attr("values");
    } else {
        // WrongType does not return, so `ticks` and `values` are both set from here on.
        WrongType(value, what, "a mirl.End");
    }
    EndState end;
    end.ticks = WholeOf(ticks, what + ".ticks", 0);
    // Marks which variables were named, since a stored 0 alone could not tell a value given as 0
    // from one left out.
    std::array<bool, kMarketVariables.size()> given{};
    for (const auto& [key, number] : DictOf(values, what + ".values")) {
        const std::string name = TextOf(key, "a variable's name in " + what + ".values");
        const MarketVariable variable = VariableNamed(name, what + ".values");
        // Values are stored by the variable's place in kMarketVariables, the same order in which
        // FieldsOf reads them back. The dereference relies on VariableNamed returning a variable
        // of that table.
        const std::size_t index = *VariableIndexOf(variable.member);
        end.values[index] = NumberOf(number, what + ".values[" + Quoted(name) + "]");
        given[index] = true;
    }
    // Reports the first gap in table order, not in the order of the dict.
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (!given[i]) {
            throw py::value_error("missing variable " + Quoted(kMarketVariables[i].name) + " in " +
                                  what + ".values");
        }
    }
    return end;
}

} // namespace

// Goes by attributes rather than by class, so another object with all nine fields is accepted as
// well.
Scenario ScenarioOf(py::handle scenario, const std::string& what) {
    for (const char* field : {"title", "description", "controls", "start", "changes", "ticks",
                              "every", "vars", "end"}) {
        if (!py::hasattr(scenario, field)) WrongType(scenario, what, "a mirl.Scenario");
    }
    Scenario result;
    result.title = OptionalTextOf(scenario.attr("title"), what + ".title");
    result.description = OptionalTextOf(scenario.attr("description"), what + ".description");
    result.controls = ControlsOf(scenario.attr("controls"), what + ".controls");
    result.start = StartOf(scenario.attr("start"), what + ".start");
    result.changes = ChangesOf(scenario.attr("changes"), what + ".changes");
    // As in a file: every tick at least 1, and never down the list.
    for (std::size_t i = 0; i < result.changes.size(); ++i) {
        const std::string change = what + ".changes[" + std::to_string(i) + "]";
        if (result.changes[i].tick < 1) {
            throw py::value_error(change + ".tick must be at least 1, not " +
                                  std::to_string(result.changes[i].tick));
        }
        // Equal ticks are allowed: 5, 5, 9 passes, while 5, 9, 8 fails at changes[2].
        if (i > 0 && result.changes[i].tick < result.changes[i - 1].tick) {
            throw py::value_error(change + ".tick " + std::to_string(result.changes[i].tick) +
                                  " comes before tick " +
                                  std::to_string(result.changes[i - 1].tick) +
                                  " of the change above: changes go in tick order");
        }
    }
    // None leaves the field unset rather than filling in a default, here and for `every`, `vars`
    // and `end` below.
    if (const py::object ticks = scenario.attr("ticks"); !ticks.is_none()) {
        result.run.ticks = WholeOf(ticks, what + ".ticks", 1);
    }
    if (const py::object every = scenario.attr("every"); !every.is_none()) {
        result.run.every = WholeOf(every, what + ".every", 1);
    }
    if (const py::object vars = scenario.attr("vars"); !vars.is_none()) {
        result.run.vars = VarsOf(vars, what + ".vars");
    }
    if (const py::object end = scenario.attr("end"); !end.is_none()) {
        result.end = EndOf(end, what + ".end");
        for (std::size_t i = 0; i < result.changes.size(); ++i) {
            // A change may lie one tick past the end: with the end at 100, tick 101 passes and 102
            // raises. Subtracting cannot overflow because the ticks were found to be at least 1
            // above, whereas adding 1 to the end's ticks could.
            if (result.changes[i].tick - 1 > result.end->ticks) {
                throw py::value_error(what + ".changes[" + std::to_string(i) + "].tick " +
                                      std::to_string(result.changes[i].tick) +
                                      " comes after the end at tick " +
                                      std::to_string(result.end->ticks));
            }
        }
    }
    return result;
}

py::dict FieldsOf(const Scenario& scenario) {
    py::dict fields;
    // The return type is spelled out because the two returns have different types, None's and the
    // cast value's.
    const auto optional = [](const auto& value) -> py::object {
        if (!value) return py::none();
        return py::cast(*value);
    };
    fields["title"] = optional(scenario.title);
    fields["description"] = optional(scenario.description);
    py::dict controls;
    // Walks the control table, so the dict follows the table's order and holds just the controls
    // that have a text.
    for (const ParameterControl& control : kControls) {
        if (const auto& text = scenario.controls[Index(control.id)]) {
            controls[py::str(std::string(control.name))] = *text;
        }
    }
    fields["controls"] = controls;
    py::dict start;
    for (const VariableSetting& setting : scenario.start) {
        if (const std::optional<MarketVariable> variable = VariableOf(setting.member)) {
            start[py::str(std::string(variable->name))] = setting.value;
        }
    }
    fields["start"] = start;
    py::list changes;
    for (const ScheduledChange& change : scenario.changes) {
        // The tuple has four items whether or not there is an author, a form that ChangeOf reads
        // back.
        changes.append(py::make_tuple(
            change.tick, std::string(ControlOf(change.control).name), change.text,
            change.by.empty() ? py::object(py::none()) : py::object(py::str(change.by))));
    }
    fields["changes"] = changes;
    fields["ticks"] = optional(scenario.run.ticks);
    fields["every"] = optional(scenario.run.every);
    // An unset list becomes None and not an empty list, which VarsOf would refuse.
    if (scenario.run.vars) {
        py::list vars;
        for (const MarketVariable& variable : *scenario.run.vars) {
            vars.append(std::string(variable.name));
        }
        fields["vars"] = vars;
    } else {
        fields["vars"] = py::none();
    }
    if (scenario.end) {
        py::dict values;
        for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
            values[py::str(std::string(kMarketVariables[i].name))] = scenario.end->values[i];
        }
        // A plain pair, to be made into an end object on the Python side: EndOf wants `ticks` and
        // `values` as attributes and would refuse this tuple.
        fields["end"] = py::make_tuple(scenario.end->ticks, values);
    } else {
        fields["end"] = py::none();
    }
    return fields;
}

// Title, description and end stay unset, as they are not options of a run. `controls`, `start` and
// `changes` must be real containers, even if empty, since None raises TypeError for them. Unlike
// ScenarioOf, this does not check the order of the changes.
Scenario OptionsOf(py::handle controls, py::handle start, py::handle changes, py::handle ticks,
                   py::handle every, py::handle vars) {
    Scenario options;
    options.controls = ControlsOf(controls, "controls");
    options.start = StartOf(start, "start");
    options.changes = ChangesOf(changes, "changes");
    if (!ticks.is_none()) options.run.ticks = WholeOf(ticks, "ticks", 1);
    if (!every.is_none()) options.run.every = WholeOf(every, "every", 1);
    if (!vars.is_none()) options.run.vars = VarsOf(vars, "vars");
    return options;
}

void RaiseScenarioError(const std::string& file, std::uint32_t line, std::uint32_t column,
                        const std::string& message) {
    // The class is looked up when the error is raised, so it is the one that Python callers catch
    // as mirl.ScenarioError.
    const py::object type = py::module_::import("mirl").attr("ScenarioError");
    // PyErr_SetObject takes its own reference to the new exception, and error_already_set then
    // picks up that pending error to carry it through C++.
    PyErr_SetObject(type.ptr(), type(file, line, column, message).ptr());
    throw py::error_already_set();
}

// With None, `file` stays an empty scenario and the options alone describe the run. Anything else
// that is not a str goes to ScenarioOf, so a path object raises TypeError rather than being
// opened.
MergedRun MergedRunOf(py::handle scenario, const Scenario& options) {
    Scenario file;
    if (py::isinstance<py::str>(scenario)) {
        // Read here rather than into a mirl.Scenario, so that the file keeps its places.
        Result<Scenario> read = ReadScenarioFile(scenario.cast<std::string>());
        if (!read) {
            const Error& error = read.error();
            RaiseScenarioError(error.file, error.line, error.column, error.what);
        }
        file = std::move(read).value();
    } else if (!scenario.is_none()) {
        file = ScenarioOf(scenario, "scenario");
    }
    Result<Scenario> merged = MergeScenarios(file, options);
    if (!merged) {
        const Error& error = merged.error();
        // A file name in the error means the fault has a place in a file to point to; without one
        // it is raised as a plain ValueError.
        if (!error.file.empty())
            RaiseScenarioError(error.file, error.line, error.column, error.what);
        throw py::value_error(error.what);
    }
    // The qualified name calls the library's function of one argument, not this one again.
    MergedRun run = mirl::MergedRunOf(*merged);
    // This check has to wait for the merge, because the run's length may come from the file or
    // from the options. It walks the options' own list, so the index in the message matches the
    // `changes` argument the caller passed.
    for (std::size_t i = 0; i < options.changes.size(); ++i) {
        if (const Status checked = CheckChangeTick(options.changes[i].tick, run.ticks); !checked) {
            throw py::value_error(checked.error().what + " in changes[" + std::to_string(i) + "]");
        }
    }
    return run;
}

} // namespace mirl::python
