/*
 * Turns a scenario into TOML text, either whole or block by block. FormatScenarioHead writes the
 * title, description, controls and start values; FormatScenario adds the changes, the run options
 * and the end state. The blocks for changes and the end are functions of their own, so that the
 * recorder can append the same text to a file during a run. Each block begins with a blank line,
 * which is removed where it would open the text. ScenarioFileText adds the limits on changes and
 * bytes.
 */
#include "mirl/scenario/scenario_writer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/toml_text.hpp"

namespace mirl {

namespace {

template <typename Table> constexpr std::size_t LongestName(const Table& table) {
    std::size_t longest = 0;
    for (const auto& row : table)
        longest = std::max(longest, row.name.size());
    return longest;
}

// The keys of a table are padded to one width, so that its values line up.
constexpr std::size_t kControlNameWidth = LongestName(kControls);
constexpr std::size_t kVariableNameWidth = LongestName(kMarketVariables);
constexpr std::size_t kRunKeyWidth = 5; // "ticks", "every"
// "\n[end]\n", then a line for the ticks and each variable: the key, " = ", a number of at most
// 24 characters ("-2.2250738585072014e-308") and the line's end.
static_assert(7 + (1 + kMarketVariables.size()) * (kVariableNameWidth + 3 + 24 + 1) <=
              kEndBlockRoom);

// The check keeps the unsigned subtraction from wrapping when a key is longer than the width.
// "vars" at width 5 gets one space of padding before " = ".
void AppendKey(std::string& out, std::string_view key, std::size_t width) {
    out += key;
    out.append(width > key.size() ? width - key.size() : 0, ' ');
    out += " = ";
}

void AppendInteger(std::string& out, std::int64_t value) {
    out += std::to_string(value);
}

void AppendControls(std::string& out, const Scenario& scenario) {
    const auto& texts = scenario.controls;
    // With no control set, the header is left out too.
    if (std::none_of(texts.begin(), texts.end(), [](const auto& t) { return t.has_value(); })) {
        return;
    }
    out += "\n[controls]\n";
    // Goes by the table, so the controls come out in its order, whatever order they were set in.
    for (const ParameterControl& control : kControls) {
        const std::optional<std::string>& text = texts[Index(control.id)];
        if (!text) continue;
        AppendKey(out, control.name, kControlNameWidth);
        AppendTomlString(out, *text);
        out += '\n';
    }
}

// TOML forbids a key twice in one table, so repeated settings are merged first: a = 1, b = 2, a =
// 3 is written as a = 3, b = 2.
void AppendStart(std::string& out, const Scenario& scenario) {
    // The last setting of each variable, in the order of the first.
    std::vector<VariableSetting> settings;
    for (const VariableSetting& setting : scenario.start) {
        const auto same = std::find_if(settings.begin(), settings.end(),
                                       [&](const auto& s) { return s.member == setting.member; });
        if (same == settings.end()) {
            settings.push_back(setting);
        } else {
            same->value = setting.value;
        }
    }
    if (settings.empty()) return;
    out += "\n[start]\n";
    for (const VariableSetting& setting : settings) {
        AppendKey(out, VariableOf(setting.member)->name, kVariableNameWidth);
        AppendTomlFloat(out, setting.value);
        out += '\n';
    }
}

void AppendRun(std::string& out, const RunOptions& run) {
    if (!run.ticks && !run.every && !run.vars) return;
    out += "\n[run]\n";
    if (run.ticks) {
        AppendKey(out, "ticks", kRunKeyWidth);
        AppendInteger(out, *run.ticks);
        out += '\n';
    }
    if (run.every) {
        AppendKey(out, "every", kRunKeyWidth);
        AppendInteger(out, *run.every);
        out += '\n';
    }
    // A list that is present but empty is written as "vars = []", which differs from leaving the
    // key out.
    if (run.vars) {
        AppendKey(out, "vars", kRunKeyWidth);
        out += '[';
        for (std::size_t i = 0; i < run.vars->size(); ++i) {
            if (i > 0) out += ", ";
            AppendTomlString(out, (*run.vars)[i].name);
        }
        out += "]\n";
    }
}

/// Drops the blank line a file would otherwise start with.
std::string WithoutLeadingBlankLine(std::string text) {
    // The second call, in FormatScenario, matters when the head is empty and a change, run or end
    // block comes first.
    if (!text.empty() && text.front() == '\n') text.erase(0, 1);
    return text;
}

} // namespace

std::string FormatScenarioHead(const Scenario& scenario) {
    std::string out;
    // Title and description must precede every table header, because TOML assigns a key to the
    // last header above it.
    if (scenario.title) {
        out += "title = ";
        AppendTomlText(out, *scenario.title);
        out += '\n';
    }
    if (scenario.description) {
        out += "description = ";
        AppendTomlText(out, *scenario.description);
        out += '\n';
    }
    AppendControls(out, scenario);
    AppendStart(out, scenario);
    return WithoutLeadingBlankLine(std::move(out));
}

std::string FormatScenario(const Scenario& scenario) {
    std::string out = FormatScenarioHead(scenario);
    for (const ScheduledChange& change : scenario.changes) {
        AppendChangeBlock(out, change.tick, change.control, change.text, change.by);
    }
    AppendRun(out, scenario.run);
    if (scenario.end) AppendEndBlock(out, *scenario.end);
    return WithoutLeadingBlankLine(std::move(out));
}

Result<std::string> ScenarioFileText(const Scenario& scenario) {
    // Counted before formatting, so that too many changes are refused without building their text.
    // Exactly kMostChanges still passes.
    if (scenario.changes.size() > kMostChanges) {
        return Error(std::to_string(scenario.changes.size()) +
                     " changes, more than a scenario holds (at most " +
                     std::to_string(kMostChanges) + ")");
    }
    std::string text = FormatScenario(scenario);
    if (text.size() > kLargestScenarioFile) {
        // The shift turns bytes into whole MiB.
        return Error(std::to_string(text.size()) +
                     " bytes, more than a scenario file holds (at most " +
                     std::to_string(kLargestScenarioFile >> 20U) + " MiB)");
    }
    return text;
}

// Each [[change]] header adds one element to an array of tables, so blocks can be appended one
// after another without touching earlier text. The control's name goes in unescaped as it comes
// from the table, while text and by are escaped. An empty by leaves its key out.
void AppendChangeBlock(std::string& out, std::int64_t tick, ControlId control,
                       std::string_view text, std::string_view by) {
    out += "\n[[change]]\ntick    = ";
    AppendInteger(out, tick);
    out += "\ncontrol = \"";
    out += ControlOf(control).name;
    out += "\"\ntext    = ";
    AppendTomlString(out, text);
    if (!by.empty()) {
        out += "\nby      = ";
        AppendTomlString(out, by);
    }
    out += '\n';
}

// Writes either a full [end] table or, if a value is infinite or NaN, a TOML comment that names
// the first such variable. The values stand in the order of kMarketVariables, so the position of a
// value also finds its name.
void AppendEndBlock(std::string& out, const EndState& end) {
    const auto notFinite = std::find_if(end.values.begin(), end.values.end(),
                                        [](double value) { return !std::isfinite(value); });
    if (notFinite != end.values.end()) {
        out += "\n# The run ended after ";
        AppendInteger(out, end.ticks);
        out += " ticks with ";
        out += kMarketVariables[static_cast<std::size_t>(notFinite - end.values.begin())].name;
        out += " = ";
        AppendTomlFloat(out, *notFinite);
        out += ", which a scenario cannot hold, so no [end] is kept.\n";
        return;
    }
    out += "\n[end]\n";
    // Padded to the width of the variable names, as it shares their table.
    AppendKey(out, "ticks", kVariableNameWidth);
    AppendInteger(out, end.ticks);
    out += '\n';
    for (std::size_t i = 0; i < kMarketVariables.size(); ++i) {
        AppendKey(out, kMarketVariables[i].name, kVariableNameWidth);
        AppendTomlFloat(out, end.values[i]);
        out += '\n';
    }
}

} // namespace mirl
