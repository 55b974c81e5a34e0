/*
 * Turns the text of a TOML file into a Scenario or into one error with its place. ParseScenario
 * first has the text's nesting and size bounded, then lets toml++ build a tree, then hands the
 * root table to a Reader, whose handlers fill one shared Scenario section by section. Handlers run
 * in the order of the file, so none may count on another having run; what relates two sections is
 * checked after them all. A Refusal thrown at any depth ends the walk, and ParseScenario turns it,
 * like a syntax error of toml++, into an Error with the file's name.
 */
#include "mirl/scenario/scenario_parser.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "mirl/base/name_suggestion.hpp"
#include "mirl/base/read_whole_file.hpp"
#include "mirl/base/text.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/change_author.hpp"
#include "mirl/scenario/control_text.hpp"
#include "mirl/scenario/toml_bounds.hpp"

namespace mirl {

// toml++ reads the text and knows where every key and value stands; this file checks what the
// TOML says against the program's names and rules. Each check that fails throws a Refusal
// carrying the place of the key or value at fault, so the first fault found is the one error
// reported. Tables are walked in the order of the file (toml++ keeps them in key order), so
// that the first fault found is also the first one in the file.

namespace {

/// What a scenario needs: its deepest value, a name in [run]'s vars, stands at level 3 (the
/// parser itself overflows the stack some 30,000 levels down); each change counts up to five
/// values (its header and four keys, `by` among them), and everything else together fewer than
/// 1000.
constexpr TomlBounds kScenarioBounds{.deepest = 64, .mostValues = 5 * kMostChanges + 1000};

// Carries no file name, since the code that throws it does not know it; ErrorAt adds it. It has no
// base class, so a handler for std::exception would not catch it.
struct Refusal {
    toml::source_position where;
    std::string message;
};

// Keeps just the start of the region. As it never returns, callers may use a pointer or optional
// right after the check that refuses its empty case.
[[noreturn]] void Refuse(const toml::source_region& region, std::string message) {
    throw Refusal{region.begin, std::move(message)};
}

/// What a value is, for "expected ..., found ..." messages.
std::string_view TypeName(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::table:
        return "a table";
    case toml::node_type::array:
        return "an array";
    case toml::node_type::string:
        return "a string";
    case toml::node_type::integer:
        return "an integer";
    case toml::node_type::floating_point:
        return "a float";
    case toml::node_type::boolean:
        return "a boolean";
    case toml::node_type::date:
        return "a date";
    case toml::node_type::time:
        return "a time";
    case toml::node_type::date_time:
        return "a date-time";
    case toml::node_type::none:
        break;
    }
    return "nothing";
}

// Points at the value, not its key: `title = 5` gives "expected a string for title, found an
// integer" at the 5.
[[noreturn]] void RefuseType(const toml::node& node, std::string_view expected,
                             std::string_view what) {
    Refuse(node.source(), "expected " + std::string(expected) + " for " + std::string(what) +
                              ", found " + std::string(TypeName(node)));
}

bool Before(const toml::source_position& a, const toml::source_position& b) {
    return std::tie(a.line, a.column) < std::tie(b.line, b.column);
}

// Points into the parsed tree, so it is valid only while the root table in ParseScenario lives.
struct Entry {
    const toml::key* key;
    const toml::node* node;
};

/// A table's entries in the order they stand in the file.
std::vector<Entry> InFileOrder(const toml::table& table) {
    std::vector<Entry> entries;
    entries.reserve(table.size());
    // The bindings refer to the table's own key and node, so their addresses remain good after the
    // loop.
    for (auto&& [key, node] : table)
        entries.push_back({&key, &node});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return Before(a.key->source().begin, b.key->source().begin);
    });
    return entries;
}

// The reference is to the node itself, not a copy; it lives as long as the tree.
const toml::table& TableOf(const toml::node& node, std::string_view what) {
    const toml::table* table = node.as_table();
    if (table == nullptr) RefuseType(node, "a table", what);
    return *table;
}

// Returns a copy, so the scenario does not depend on the tree once it is read.
std::string StringOf(const toml::node& node, std::string_view what) {
    const toml::value<std::string>* text = node.as_string();
    if (text == nullptr) RefuseType(node, "a string", what);
    return text->get();
}

/// A control's text: a TOML string; a number is refused with a hint to quote it.
std::string ControlTextOf(const toml::node& node, ControlId id, std::string_view what) {
    // The hint is for integers and shows the value in decimal, so 0x10 is answered with "16". A
    // float goes on to StringOf and gets its plain type error.
    if (const toml::value<std::int64_t>* number = node.as_integer()) {
        Refuse(node.source(), "expected a string for " + std::string(what) +
                                  ", found an integer: write \"" + std::to_string(number->get()) +
                                  "\"");
    }
    std::string text = StringOf(node, what);
    if (const Status checked = CheckControlText(id, text); !checked) {
        Refuse(node.source(), checked.error().what);
    }
    return text;
}

/// Who made a change, as CheckChangeAuthor allows it.
std::string AuthorOf(const toml::node& node) {
    std::string by = StringOf(node, "change.by");
    if (const Status checked = CheckChangeAuthor(by); !checked) {
        Refuse(node.source(), "change.by: " + checked.error().what);
    }
    return by;
}

// `least` itself is allowed. A float is refused even when it is whole: 5.0 is no integer here.
std::int64_t IntegerOf(const toml::node& node, std::string_view what, std::int64_t least) {
    const toml::value<std::int64_t>* number = node.as_integer();
    if (number == nullptr) RefuseType(node, "an integer", what);
    if (number->get() < least) {
        Refuse(node.source(), std::string(what) + " must be at least " + std::to_string(least) +
                                  ", not " + std::to_string(number->get()));
    }
    return number->get();
}

/// A model variable's value: a TOML integer or float, finite.
double NumberOf(const toml::node& node, std::string_view what) {
    // An integer beyond 2^53 may be rounded to a double near it: 9007199254740993 becomes
    // 9007199254740992.
    if (const toml::value<std::int64_t>* integer = node.as_integer()) {
        return static_cast<double>(integer->get());
    }
    const toml::value<double>* number = node.as_floating_point();
    if (number == nullptr) RefuseType(node, "a number", what);
    // TOML has inf and nan as float values, so the parser lets them through and they must be
    // stopped here.
    if (!std::isfinite(number->get())) {
        Refuse(node.source(), "expected a finite number for " + std::string(what) + ", found " +
                                  ShortestText(number->get()));
    }
    return number->get();
}

// `where` is the place of the name itself: the key in [controls], but the value of `control` in a
// [[change]].
ControlId ControlNamed(std::string_view name, const toml::source_region& where) {
    const std::optional<ControlId> id = FindControl(name);
    if (!id) Refuse(where, "unknown control " + Quoted(name) + DidYouMean(name, ControlNames()));
    return *id;
}

// As with ControlNamed, the caller passes the name's place: a key in [start] and [end], an array
// element in run.vars.
MarketVariable VariableNamed(std::string_view name, const toml::source_region& where) {
    const std::optional<MarketVariable> variable = FindVariable(name);
    if (!variable)
        Refuse(where, "unknown variable " + Quoted(name) + DidYouMean(name, VariableNames()));
    return *variable;
}

// Good for one text: Read moves the scenario out at the end, so a second call would start from
// leftovers. ParseScenario makes a new Reader for each text.
class Reader {
public:
    Scenario Read(const toml::table& root);

private:
    using Handler = void (Reader::*)(const toml::node& node);
    // Ties a top-level key to the method that reads its value. A new section needs a row in
    // kSections and a larger array size; the order of the rows does not matter, as Read follows
    // the file.
    struct Section {
        std::string_view key;
        Handler handler;
    };
    static const std::array<Section, 7> kSections;

    void OnTitle(const toml::node& node);
    void OnDescription(const toml::node& node);
    void OnControls(const toml::node& node);
    void OnStart(const toml::node& node);
    void OnChanges(const toml::node& node);
    void OnRun(const toml::node& node);
    void OnEnd(const toml::node& node);

    void ReadChange(const toml::table& table);
    std::vector<MarketVariable> ReadVars(const toml::node& node);
    /// Checks what one part of the file says against another.
    void CheckWhole() const;

    Scenario scenario_;
    /// Where each change's tick stands, for errors found once the whole file is read.
    std::vector<toml::source_region> changeTicks_;
};

// clang-format off
const std::array<Reader::Section, 7> Reader::kSections{{
    {"title",       &Reader::OnTitle},
    {"description", &Reader::OnDescription},
    {"controls",    &Reader::OnControls},
    {"start",       &Reader::OnStart},
    {"change",      &Reader::OnChanges},
    {"run",         &Reader::OnRun},
    {"end",         &Reader::OnEnd},
}};
// clang-format on

Scenario Reader::Read(const toml::table& root) {
    // Must come before the first handler runs, because OnControls writes places through `source`.
    // The file name in it is filled in by ParseScenario.
    scenario_.source.emplace();
    for (const auto& [key, node] : InFileOrder(root)) {
        const std::string_view name = key->str();
        const auto section = std::find_if(kSections.begin(), kSections.end(),
                                          [name](const Section& s) { return s.key == name; });
        // The message shows the unknown name the way it was written: [name] for a table, [[name]]
        // for an array of tables, a quoted key for anything else, an empty array included.
        if (section == kSections.end()) {
            const toml::array* array = node->as_array();
            if (node->is_table()) {
                Refuse(key->source(), "unknown table [" + Shown(key->str()) + "]");
            }
            if (array != nullptr && !array->empty() && array->is_array_of_tables()) {
                Refuse(key->source(), "unknown table [[" + Shown(key->str()) + "]]");
            }
            Refuse(key->source(), "unknown key " + Quoted(key->str()));
        }
        (this->*section->handler)(*node);
    }
    // Waits for the whole walk, since [end] may stand above the changes it is compared with.
    CheckWhole();
    // A member is not moved by a plain return; without std::move all the changes would be copied.
    return std::move(scenario_);
}

void Reader::OnTitle(const toml::node& node) {
    scenario_.title = StringOf(node, "title");
}

void Reader::OnDescription(const toml::node& node) {
    scenario_.description = StringOf(node, "description");
}

void Reader::OnControls(const toml::node& node) {
    for (const auto& [key, value] : InFileOrder(TableOf(node, "controls"))) {
        const ControlId id = ControlNamed(key->str(), key->source());
        // No check for a control given twice is needed: toml++ refuses a repeated key in a table
        // before this code runs.
        scenario_.controls[Index(id)] =
            ControlTextOf(*value, id, "controls." + std::string(key->str()));
        // The place of the text is kept because CheckStartTexts may object to it later, when the
        // tree is gone.
        const toml::source_position& place = value->source().begin;
        scenario_.source->controlTexts[Index(id)] = {place.line, place.column};
    }
}

void Reader::OnStart(const toml::node& node) {
    for (const auto& [key, value] : InFileOrder(TableOf(node, "start"))) {
        const MarketVariable variable = VariableNamed(key->str(), key->source());
        const double number = NumberOf(*value, "start." + std::string(key->str()));
        // Comes after NumberOf, so the value tested here is already finite.
        if (const Status checked = CheckStartValue(variable, number); !checked) {
            Refuse(value->source(), checked.error().what);
        }
        scenario_.start.push_back({variable.member, number});
    }
}

// A single-bracket [change] is a table and is refused with the hint to write [[change]]. An empty
// array passes and gives no changes.
void Reader::OnChanges(const toml::node& node) {
    const toml::array* array = node.as_array();
    if (array == nullptr) RefuseType(node, "an array of tables [[change]]", "change");
    for (const toml::node& element : *array)
        ReadChange(TableOf(element, "a change"));
}

// The keys of a block may come in any order, so the loop only collects them and checks each by
// itself; what needs two keys, or the change before, is checked below it.
void Reader::ReadChange(const toml::table& table) {
    // Doubles as the sign that a tick was given, which change.tick cannot tell, as it starts at 1.
    const toml::node* tick = nullptr;
    ScheduledChange change;
    std::optional<ControlId> control;
    std::optional<std::string> text;
    const toml::node* textNode = nullptr;
    for (const auto& [key, value] : InFileOrder(table)) {
        if (key->str() == "tick") {
            change.tick = IntegerOf(*value, "change.tick", 1);
            tick = value;
        } else if (key->str() == "control") {
            control = ControlNamed(StringOf(*value, "change.control"), value->source());
        } else if (key->str() == "text") {
            // Only the type is checked yet: the rule for the text depends on the control, which
            // may stand further down in the block.
            text = StringOf(*value, "change.text");
            textNode = value;
        } else if (key->str() == "by") {
            change.by = AuthorOf(*value);
        } else {
            Refuse(key->source(), "unknown key " + Quoted(key->str()) + " in [[change]]");
        }
    }
    // Names the first key missing, in the order tick, control, text. The code after this loop
    // dereferences all three without a further test.
    for (const auto& [missing, name] :
         {std::pair{tick == nullptr, "tick"}, std::pair{!control.has_value(), "control"},
          std::pair{!text.has_value(), "text"}}) {
        if (missing) Refuse(table.source(), std::string("missing ") + name + " in [[change]]");
    }
    if (const Status checked = CheckControlText(*control, *text); !checked) {
        Refuse(textNode->source(), checked.error().what);
    }
    // Tested before the change is added, so exactly kMostChanges are accepted and the next one is
    // refused at its header.
    if (scenario_.changes.size() == kMostChanges) {
        Refuse(table.source(),
               "more changes than a scenario holds (at most " + std::to_string(kMostChanges) + ")");
    }
    // Comparing with the last change is enough, as those before it are in order already. Equal
    // ticks are allowed: 5, 5, 7 passes, while 5, 7, 6 is refused at the 6.
    if (!scenario_.changes.empty() && change.tick < scenario_.changes.back().tick) {
        Refuse(tick->source(), "tick " + std::to_string(change.tick) + " comes before tick " +
                                   std::to_string(scenario_.changes.back().tick) +
                                   " of the change above: changes go in tick order");
    }
    change.control = *control;
    change.text = std::move(*text);
    scenario_.changes.push_back(std::move(change));
    // Added together with the change, so changeTicks_[i] belongs to scenario_.changes[i];
    // CheckWhole relies on that.
    changeTicks_.push_back(tick->source());
}

// A key left out leaves its optional empty, which is how MergeScenarios and MergedRunOf tell "not
// given" from a value.
void Reader::OnRun(const toml::node& node) {
    for (const auto& [key, value] : InFileOrder(TableOf(node, "run"))) {
        if (key->str() == "ticks") {
            scenario_.run.ticks = IntegerOf(*value, "run.ticks", 1);
        } else if (key->str() == "every") {
            scenario_.run.every = IntegerOf(*value, "run.every", 1);
        } else if (key->str() == "vars") {
            scenario_.run.vars = ReadVars(*value);
        } else {
            Refuse(key->source(), "unknown key " + Quoted(key->str()) + " in [run]");
        }
    }
}

std::vector<MarketVariable> Reader::ReadVars(const toml::node& node) {
    const toml::array* array = node.as_array();
    if (array == nullptr) RefuseType(node, "an array of variable names", "run.vars");
    // An empty list is an error rather than "not given"; for that, the key is left out.
    if (array->empty()) Refuse(node.source(), "run.vars names no variable");
    std::vector<MarketVariable> vars;
    for (const toml::node& element : *array) {
        const std::string name = StringOf(element, "a name in run.vars");
        const MarketVariable variable = VariableNamed(name, element.source());
        // Since repeats are refused, the list never grows longer than the number of model
        // variables, and a linear search will do.
        const bool listed = std::any_of(vars.begin(), vars.end(),
                                        [&](const MarketVariable& v) { return v.name == name; });
        if (listed) Refuse(element.source(), "variable " + Quoted(name) + " listed twice");
        vars.push_back(variable);
    }
    return vars;
}

// Unlike the other sections, [end] must be complete: its ticks and a value for each model
// variable. Its ticks may be 0, the state before any tick has run.
void Reader::OnEnd(const toml::node& node) {
    const toml::table& table = TableOf(node, "end");
    EndState end;
    bool ticksGiven = false;
    std::array<bool, kMarketVariables.size()> given{};
    for (const auto& [key, value] : InFileOrder(table)) {
        if (key->str() == "ticks") {
            end.ticks = IntegerOf(*value, "end.ticks", 0);
            ticksGiven = true;
            continue;
        }
        // VariableNamed has refused unknown names by now, which is what the dereference counts on.
        const std::size_t index = *VariableIndexOf(VariableNamed(key->str(), key->source()).member);
        end.values[index] = NumberOf(*value, "end." + std::string(key->str()));
        given[index] = true;
    }
    if (!ticksGiven) Refuse(table.source(), "missing ticks in [end]");
    // Reports the first variable missing in the order of kMarketVariables, at the table, as a
    // missing key has no place of its own. Without this, its value would stay as EndState
    // initialises it and pass for a recorded one.
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (!given[i]) {
            Refuse(table.source(),
                   "missing variable " + Quoted(kMarketVariables[i].name) + " in [end]");
        }
    }
    scenario_.end = end;
}

void Reader::CheckWhole() const {
    if (!scenario_.end) return;
    // A change made once the last tick has run is recorded for the tick after it.
    const std::int64_t last = scenario_.end->ticks;
    for (std::size_t i = 0; i < scenario_.changes.size(); ++i) {
        // With the end at tick 100, a change at 101 passes and one at 102 is refused. Written as
        // tick - 1 because last + 1 would overflow for the largest end tick.
        if (scenario_.changes[i].tick - 1 > last) {
            Refuse(changeTicks_[i], "tick " + std::to_string(scenario_.changes[i].tick) +
                                        " comes after the end at tick " + std::to_string(last));
        }
    }
}

/// toml++'s description of a syntax error, as one line starting in lower case like the
/// program's own: it may quote the character it saw, a line break among them.
std::string SyntaxMessage(std::string_view description) {
    std::string message = Escaped(description);
    // Lowers an ASCII capital only: "Error while" becomes "error while". The empty test guards
    // front().
    if (!message.empty() && message.front() >= 'A' && message.front() <= 'Z') {
        message.front() = static_cast<char>(message.front() - 'A' + 'a');
    }
    return message;
}

Error ErrorAt(std::string_view fileName, const toml::source_position& where, std::string message) {
    return Error(std::move(message), std::string(fileName), where.line, where.column);
}

/// toml++ says of a string left open that a line break is a control character it may not hold,
/// or that the file ended: say that the string is not closed, where it opens.
std::optional<Error> UnclosedStringError(std::string_view text, std::string_view fileName,
                                         const toml::parse_error& error) {
    const std::string_view description = error.description();
    // Depends on the wording of toml++. Should that wording differ, the result is none and the
    // caller reports the library's own message.
    if (!description.starts_with("Error while parsing string") &&
        !description.starts_with("Error while parsing literal string")) {
        return std::nullopt;
    }
    // The scan finds the first unclosed string in the text, which need not be the one the parser
    // stopped at; the tests below compare the two.
    const std::optional<UnclosedString> open = FindUnclosedString(text);
    if (!open) return std::nullopt;
    const toml::source_position& where = error.source().begin;
    const bool fileEnded = description.find("end-of-file") != std::string_view::npos;
    const bool lineEnded =
        !open->multiLine && open->line == where.line && open->column < where.column;
    if (open->multiLine ? !fileEnded : !lineEnded) return std::nullopt;
    return Error(open->multiLine ? "string not closed: the file ends before its closing quotes"
                                 : "string not closed: its line ends before the closing quote",
                 std::string(fileName), open->line, open->column);
}

} // namespace

Result<Scenario> ParseScenario(std::string_view text, std::string_view fileName) {
    // Must precede toml::parse, which could otherwise overflow the stack on deep nesting, and that
    // is no exception to catch.
    if (Status bounded = CheckTomlBounds(text, kScenarioBounds); !bounded) {
        Error error = bounded.error();
        error.file = std::string(fileName);
        return error;
    }
    try {
        // `root` has to outlive the Read call, as the reader works with pointers into it. The
        // scenario returned holds its own copies.
        const toml::table root = toml::parse(text, fileName);
        Scenario scenario = Reader{}.Read(root);
        scenario.source->file = fileName;
        return scenario;
    } catch (const toml::parse_error& error) {
        // Preferred where it applies, since it points to where the string opens instead of where
        // the parser gave up.
        if (std::optional<Error> open = UnclosedStringError(text, fileName, error)) {
            return std::move(*open);
        }
        return ErrorAt(fileName, error.source().begin, SyntaxMessage(error.description()));
    } catch (const Refusal& refusal) {
        return ErrorAt(fileName, refusal.where, refusal.message);
    }
}

Result<Scenario> ReadScenarioFile(const std::string& path) {
    // The shift by 20 turns bytes into whole MiB for the message: 8388608 would show as 8.
    const Result<std::string> text =
        ReadWholeFile(path, kLargestScenarioFile,
                      "larger than " + std::to_string(kLargestScenarioFile >> 20U) +
                          " MiB, more than a scenario holds");
    if (!text) return text.error();
    // The path serves as the file name in errors, just as the caller gave it.
    return ParseScenario(*text, path);
}

} // namespace mirl
