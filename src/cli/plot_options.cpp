/*
 * Turns the trend chart's options into table rows whose handlers check a value and store it in one
 * shared PlotSetup. A handler that refuses its value returns an error and leaves the setup as it
 * was. Handlers look at their own value only, so the options may come in any order; what depends
 * on several of them is left to PlotSetup::Check, to be called once all are read. ReadPictureSize
 * stands apart and returns its result instead of storing it.
 */
#include "plot_options.hpp"

#include <cmath>
#include <optional>

#include "mirl/base/option_values.hpp"
#include "mirl/base/text.hpp"
#include "mirl/cli/plot_output.hpp"
#include "run_setup_options.hpp"

namespace mirl {

namespace {

// Gives the handlers one return expression that converts both to Status and to the Result of
// ReadPictureSize.
Error Refused(std::string what) {
    return Error(std::move(what));
}

// An empty name is refused because an empty path stands for "no chart" in Check. The ending is
// checked here, since PlotOutput falls back to PNG for a name it does not know. If the option is
// repeated, the last file wins.
Status OnPlot(PlotSetup& setup, std::string_view value) {
    if (value.empty()) return Refused("empty file name in --plot");
    if (!PlotFormatOf(value)) {
        return Refused("invalid picture name " + Quoted(value) + " in " + Echo("plot", value) +
                       ": expected a name ending in .svg or .png");
    }
    setup.path = std::string(value);
    return {};
}

Status OnPlotVars(PlotSetup& setup, std::string_view value) {
    Result<std::vector<MarketVariable>> chosen = ChosenVariables(value, "plot-vars");
    if (!chosen) return chosen.error();
    setup.variables = std::move(chosen).value();
    // Noted only once the value is accepted. A repeated option adds its name again, which changes
    // nothing for Check: it asks whether the list is empty and names the first entry.
    setup.shaping.push_back("--plot-vars");
    return {};
}

// Splits at the first colon, so "10:20" gives from 10 and to 20, while "1:2:3" leaves "2:3" as the
// second number, which ParseNumber refuses.
Status OnPlotDays(PlotSetup& setup, std::string_view value) {
    const std::string echo = Echo("plot-days", value);
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) return Refused("expected FROM:TO in " + echo);
    DayRange days;
    // Each text is paired with the address of the field it fills, so both ends go through the same
    // parsing and the same message.
    for (const auto& [text, day] : {std::pair{value.substr(0, colon), &days.from},
                                    std::pair{value.substr(colon + 1), &days.to}}) {
        if (const NumberProblem problem = ParseNumber(text, *day); problem != NumberProblem::None)
            return Refused(NumberProblemText(problem, text) + " in " + echo);
    }
    // Equal ends are refused too: "5:5" would leave a range of no width.
    if (!(days.from < days.to)) return Refused("FROM must come before TO in " + echo);
    setup.view.days = days;
    setup.shaping.push_back("--plot-days");
    return {};
}

// The words accepted here are repeated in the help and in "choice:days,log" of the --plot-time
// row, so a new axis must be added in all three places.
Status OnPlotTime(PlotSetup& setup, std::string_view value) {
    if (value == "days") {
        setup.view.time = TimeAxis::Days;
    } else if (value == "log") {
        setup.view.time = TimeAxis::LogDays;
    } else {
        return Refused("invalid time axis " + Quoted(value) + " in " + Echo("plot-time", value) +
                       ": expected days or log");
    }
    setup.shaping.push_back("--plot-time");
    return {};
}

// Limits each side on its own, not the area, and appears in the error message as well.
constexpr int kMaxPictureSide = 16384;

} // namespace

// Splits at the first lower-case x: "800x600" gives 800 and 600. Without an x both sides stay
// empty, and "800x600x2" leaves "600x2", which is no whole number; all such cases end in the same
// message as a side out of range.
Result<PictureSize> ReadPictureSize(std::string_view value) {
    const std::size_t x = value.find('x');
    const std::optional<std::int64_t> width =
        x == std::string_view::npos ? std::nullopt : ParseWhole(value.substr(0, x));
    const std::optional<std::int64_t> height =
        x == std::string_view::npos ? std::nullopt : ParseWhole(value.substr(x + 1));
    const auto fits = [](std::optional<std::int64_t> side) {
        return side && *side >= 1 && *side <= kMaxPictureSide;
    };
    if (!fits(width) || !fits(height)) {
        return Refused("invalid size " + Quoted(value) + " in " + Echo("size", value) +
                       ": expected WIDTHxHEIGHT, each from 1 to " +
                       std::to_string(kMaxPictureSide));
    }
    // The range was checked on the 64-bit values, so narrowing to int loses nothing.
    return PictureSize{static_cast<int>(*width), static_cast<int>(*height)};
}

// Run after all options are read, because --plot may follow the options that shape it. With
// "--plot-days 0:10 --plot-time log" and no --plot, the message names --plot-days, the first one
// given.
Status PlotSetup::Check() const {
    if (path.empty() && !shaping.empty()) {
        return Refused(shaping.front() + " chooses what --plot shows: name its file with --plot");
    }
    return {};
}

// The handlers in the returned rows keep a reference to `setup`, so it must outlive the rows and
// stay at the same address while they are in use.
std::vector<OptionRow> PlotRows(PlotSetup& setup, PlotRowsFor command) {
    const auto bound = [&setup](Status (*handle)(PlotSetup&, std::string_view)) {
        // `handle` is captured by value because it is a parameter of `bound` and is gone once the
        // row is built; `setup` refers to the caller's object.
        return [&setup, handle](std::string_view value) { return handle(setup, value); };
    };
    const bool comparison = command == PlotRowsFor::Comparison;
    std::vector<OptionRow> rows{
        {"plot", "FILE",
         std::string(comparison ? "draw a trend chart of the runs compared, one line per run in "
                                  "each variable's strip (the first solid, the others dashed, "
                                  "dotted and dash-dotted in the same colour), the runs named in "
                                  "a key above the plots,"
                                : "draw a trend chart of the whole run,") +
             " sampled at every tick whatever --every says, and save it in FILE: an SVG picture "
             "if its name ends in .svg, a PNG image if it ends in .png (in any case).  By default "
             "it shows the twelve gauged variables in three panels, one per sector as on the "
             "dashboard, each named as its gauge names it with its unit and symbol, with its "
             "reference dashed where it has one" +
             (comparison ? " (the first run's)" : "") +
             ".  Each change (--change, or a scenario file's) is marked on the time axis on the "
             "day it is made, labelled with the control's caption and the text it took; changes "
             "at one tick share a marker" +
             (comparison ? ", drawn in its run's style (a change every run makes alike, once)"
                         : "") +
             ".  Long runs are reduced as they go to the least, greatest, first and last value of "
             "each pixel column, so no spike is lost and the memory does not grow with the ticks",
         bound(OnPlot), "file:svg,png"},
        {"plot-vars", "LIST",
         "the variables --plot shows (comma-separated, each at most once): each in a strip of "
         "its own, in the panel of its sector (plant, wage-income consumer, capital-income "
         "consumer, then the clock for dt and days), in the order given within it",
         bound(OnPlotVars), "variables"},
        {"plot-days", "FROM:TO",
         "draw only days FROM to TO of the run (cut at its end), reduced to the chart's columns "
         "as a whole run is; the run still computes every tick before FROM",
         bound(OnPlotDays)},
        {"plot-time", "AXIS",
         "the time axis of --plot: days (the default), or log, the days on a logarithmic axis "
         "from the first tick, labelled at round numbers of days (0.001, 0.01, ... or 1, 2, 5, "
         "...), so that the first weeks of a long run get their share of the chart",
         bound(OnPlotTime), "choice:days,log"},
    };
    // Differences need a first run to subtract, so the row exists only for a comparison. Its
    // argument name is empty and its handler ignores the value: giving the option is enough.
    if (comparison) {
        rows.push_back({"plot-diff",
                        {},
                        "add under each variable's strip one of its difference from the first "
                        "run: each later run less the first, at every tick",
                        [&setup](std::string_view) -> Status {
                            setup.view.differences = true;
                            setup.shaping.push_back("--plot-diff");
                            return {};
                        }});
    }
    return rows;
}

} // namespace mirl
