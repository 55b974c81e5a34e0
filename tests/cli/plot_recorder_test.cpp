#include "mirl/cli/plot_recorder.hpp"

#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "chart_pictures.hpp"
#include "mirl/base/error.hpp"
#include "mirl/chart/chart_output.hpp"
#include "mirl/chart/trend_drawing.hpp"
#include "mirl/compare/run_comparison.hpp"
#include "mirl/model/parameter_table.hpp"
#include "mirl/scenario/scenario_run.hpp"

namespace mirl {
namespace {

/// A run of 1000 ticks with changes at its first tick, a group of three (one control twice) at
/// tick 301, one at tick 700 that moves no reference, and one after the last tick.
MergedRun RunWithChanges() {
    MergedRun run;
    run.ticks = 1000;
    run.changes = {
        {1, ControlId::SrefVm, "600"},   {301, ControlId::SrefVm, "700"},
        {301, ControlId::Sw, "300"},     {301, ControlId::SrefVm, "800"},
        {700, ControlId::SgainRm, "20"}, {1001, ControlId::SrefRw, "2000"},
    };
    return run;
}

/// Runs `plan` as the runner does with a chart: every tick and every change to the recorder.
PlotRecorder Recorded(const MergedRun& plan, std::vector<TrendPanel> panels,
                      std::size_t columns = 500) {
    ScenarioRun run(plan);
    PlotRecorder recorder(std::move(panels), run.market(), plan.ticks, columns);
    run.AdvanceTo(plan.ticks, recorder);
    recorder.Changed(run.market(), run.ApplyDueChanges());
    return recorder;
}

/// The market's state at the start (index 0) and after every tick, as by hand.
std::vector<Market> States(const MergedRun& plan) {
    ScenarioRun run(plan);
    std::vector<Market> states{run.market()};
    for (std::int64_t tick = 1; tick <= plan.ticks; ++tick) {
        run.AdvanceTo(tick);
        states.push_back(run.market());
    }
    return states;
}

/// The day of the state after tick `tick` on the chart's time axis: the start's day and `tick`
/// steps of the tick's length.
double DayAfter(const std::vector<Market>& states, std::int64_t tick) {
    return states.front().days + static_cast<double>(tick) * states.front().dt;
}

const ChartSeries& SeriesNamed(const TrendChart& chart, const char* name) {
    for (const ChartPanel& panel : chart.panels) {
        for (const ChartStrip& strip : panel.strips) {
            if (strip.series.front().name == QLatin1String(name)) return strip.series.front();
        }
    }
    throw std::runtime_error(std::string("no series ") + name);
}

// Every group of changes made before one tick is one marker, on the day it is made, naming each
// control once by its caption with the text it took last; the changes after the last tick are
// marked at the end.
TEST(PlotRecorder, MarksEachTicksChangesOnce) {
    const MergedRun plan = RunWithChanges();
    const std::vector<Market> states = States(plan);
    PlotRecorder recorder = Recorded(plan, GaugedTrendPanels());
    const TrendChart& chart = recorder.Chart();
    const struct {
        double day;
        const char* label;
    } expected[] = {
        {DayAfter(states, 0), "Inventory Control Ref \u2192 600"},
        {DayAfter(states, 300), "Inventory Control Ref \u2192 800; Wage, $/day \u2192 300"},
        {DayAfter(states, 699), "Reserve Control Gain (SgainRm) \u2192 20"},
        {DayAfter(states, 1000), "Reserve Control Ref (SrefRw) \u2192 2000"},
    };
    ASSERT_EQ(chart.markers.size(), std::size(expected));
    for (std::size_t i = 0; i < chart.markers.size(); ++i) {
        EXPECT_EQ(chart.markers[i].day, expected[i].day) << i;
        EXPECT_EQ(chart.markers[i].label, QString::fromUtf8(expected[i].label)) << i;
    }
    EXPECT_EQ(chart.firstDay, 0);
    EXPECT_DOUBLE_EQ(chart.lastDay, 1);
}

/// The value of a step line at `day` as a tick leaves it, before any change made that day: that
/// of its first point on the day, else of its last point before it.
double StepAt(const SeriesView& steps, double day) {
    const auto at = std::lower_bound(steps.days.begin(), steps.days.end(), day);
    const auto index = static_cast<std::size_t>(at - steps.days.begin());
    return at != steps.days.end() && *at == day ? steps.values[index] : steps.values[index - 1];
}

// The references, read only at the changes, are the values the market holds after every tick:
// the model moves them nowhere else. A change steps straight up or down on its day.
TEST(PlotRecorder, ReferencesStepWhereTheChangesMoveThem) {
    const MergedRun plan = RunWithChanges();
    const std::vector<Market> states = States(plan);
    PlotRecorder recorder = Recorded(plan, GaugedTrendPanels());
    const TrendChart& chart = recorder.Chart();
    std::size_t references = 0;
    for (const ChartPanel& panel : chart.panels) {
        for (const ChartStrip& strip : panel.strips) {
            const ChartSeries& series = strip.series.front();
            if (series.reference.empty()) continue;
            ++references;
            SCOPED_TRACE(series.name.toStdString());
            const double Market::*member = FindVariable("ref" + series.name.toStdString())->member;
            EXPECT_EQ(series.reference.days.front(), chart.firstDay);
            EXPECT_EQ(series.reference.days.back(), chart.lastDay);
            for (std::size_t tick = 0; tick < states.size(); ++tick) {
                const double day = DayAfter(states, static_cast<std::int64_t>(tick));
                ASSERT_EQ(StepAt(series.reference, day), states[tick].*member) << tick;
            }
        }
    }
    EXPECT_EQ(references, 7u);
    // refVm: 500 at the start, then 600 from the first tick and 800 from tick 301.
    const SeriesView refVm = SeriesNamed(chart, "Vm").reference;
    EXPECT_EQ(std::vector<double>(refVm.values.begin(), refVm.values.end()),
              (std::vector<double>{500, 600, 600, 800, 800}));
}

// Each series runs from the start state to the state after the last tick and keeps the least
// and greatest value of every tick between.
TEST(PlotRecorder, SeriesKeepTheWholeRunsExtremes) {
    MergedRun plan = RunWithChanges();
    plan.ticks = 20'000;
    const std::vector<Market> states = States(plan);
    PlotRecorder recorder = Recorded(plan, GaugedTrendPanels(), 100);
    const TrendChart& chart = recorder.Chart();
    std::size_t series = 0;
    for (const ChartPanel& panel : chart.panels) {
        for (const ChartStrip& strip : panel.strips) {
            const ChartSeries& drawn = strip.series.front();
            SCOPED_TRACE(drawn.name.toStdString());
            const double Market::*member = FindVariable(drawn.name.toStdString())->member;
            const auto [least, greatest] = std::minmax_element(
                states.begin(), states.end(),
                [member](const Market& a, const Market& b) { return a.*member < b.*member; });
            const SeriesView points = drawn.points;
            EXPECT_EQ(*std::min_element(points.values.begin(), points.values.end()),
                      (*least).*member);
            EXPECT_EQ(*std::max_element(points.values.begin(), points.values.end()),
                      (*greatest).*member);
            EXPECT_EQ(points.values.front(), states.front().*member);
            EXPECT_EQ(points.values.back(), states.back().*member);
            EXPECT_EQ(points.days.front(), chart.firstDay);
            EXPECT_DOUBLE_EQ(points.days.back(), chart.lastDay);
            ++series;
        }
    }
    EXPECT_EQ(series, 12u);
}

// The memory is fixed by the variables and the columns, whatever the run's length and however
// many ticks have been taken.
TEST(PlotRecorder, MemoryDoesNotGrowWithTheTicks) {
    Market start;
    start.InitModel(DefaultControlValue);
    PlotRecorder shortRun(GaugedTrendPanels(), start, 1'000, 1024);
    PlotRecorder longRun(GaugedTrendPanels(), start, 10'000'000'000, 1024);
    EXPECT_EQ(shortRun.MemoryBytes(), longRun.MemoryBytes());
    const std::size_t before = longRun.MemoryBytes();
    Market market = start;
    for (int tick = 0; tick < 1'000'000; ++tick) {
        market.Tick();
        longRun.Ticked(market);
    }
    EXPECT_EQ(longRun.MemoryBytes(), before);
}

// A recording closed before its first tick: the start state alone, and the change made before
// the tick that never ran.
TEST(PlotRecorder, ARunOfNoTicksIsTheStartAlone) {
    MergedRun plan;
    plan.ticks = 0;
    plan.changes = {{1, ControlId::SrefVm, "900"}};
    PlotRecorder recorder = Recorded(plan, GaugedTrendPanels());
    const TrendChart& chart = recorder.Chart();
    EXPECT_EQ(chart.firstDay, chart.lastDay);
    ASSERT_EQ(chart.markers.size(), 1u);
    EXPECT_EQ(chart.markers[0].day, chart.firstDay);
    const ChartSeries& vm = SeriesNamed(chart, "Vm");
    EXPECT_EQ(std::vector<double>(vm.points.values.begin(), vm.points.values.end()),
              std::vector<double>{400});
    EXPECT_EQ(std::vector<double>(vm.reference.values.begin(), vm.reference.values.end()),
              (std::vector<double>{500, 900}));
    // Drawn small, each strip's axis around its one value, zero for the incomes, has room.
    const QSize size(640, 480);
    const TrendLayout layout = LayoutTrendChart(size, chart);
    TrendColumns columns;
    ReduceTrend(chart, layout, ChartStyle{}, columns);
    ASSERT_EQ(columns.valueTicks.size(), 12u);
    for (const AxisTicks& ticks : columns.valueTicks)
        EXPECT_LT(ticks.low, ticks.high);
}

// Drawn, the markers stand in the pixel columns of their changes' days in every plot.
TEST(PlotRecorder, ChartShowsTheMarkersWhereTheChangesAre) {
    const MergedRun plan = RunWithChanges();
    const std::vector<Market> states = States(plan);
    PlotRecorder recorder = Recorded(plan, GaugedTrendPanels());
    const TrendChart& chart = recorder.Chart();
    ChartStyle style;
    style.antialias = false;
    const QSize size(1024, 768);
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        DrawTrendChart(painter, size, chart, style);
    }
    const TrendLayout layout = LayoutTrendChart(size, chart, style);
    std::vector<int> expected;
    for (const std::int64_t tick : {0, 300, 699})
        expected.push_back(static_cast<int>(std::floor(layout.DayX(DayAfter(states, tick)))));
    // The change after the last tick stands on the plots' right edge, on their frame.
    std::size_t plots = 0;
    for (const TrendLayout::Panel& panel : layout.panels) {
        for (const QRect& plot : panel.plots) {
            const QRect inside = plot.adjusted(0, 0, -1, 0);
            EXPECT_EQ(ColumnsWith(image, inside, Exactly(style.marker)), expected);
            ++plots;
        }
    }
    EXPECT_EQ(plots, 12u);
}

/// A comparison of `plans` (all of `ticks` ticks) recorded as the compare command records it.
PlotRecorder RecordedComparison(const std::vector<MergedRun>& plans,
                                const std::vector<std::string>& names, std::int64_t ticks,
                                const PlotView& view = {}, std::size_t columns = 500) {
    RunComparison comparison(plans);
    std::vector<const Market*> starts;
    for (std::size_t r = 0; r < comparison.size(); ++r)
        starts.push_back(&comparison.market(r));
    PlotRecorder recorder(GaugedTrendPanels(), names, starts, ticks, columns, view);
    comparison.AdvanceTo(ticks, recorder);
    comparison.ApplyDueChanges(recorder);
    return recorder;
}

/// What an SVG picture holds: its texts, and for each pen (colour and dashes) the lines of more
/// than two points it draws, and all its lines.
struct SvgLines {
    std::vector<std::string> texts;
    std::map<std::pair<std::string, std::string>, int> lines;
    std::map<std::pair<std::string, std::string>, int> allLines;
};

SvgLines ReadSvgLines(const QByteArray& svg) {
    SvgLines read;
    QXmlStreamReader xml(svg);
    std::vector<std::pair<std::string, std::string>> pens{{"", ""}};
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("g"))
            pens.pop_back();
        if (token != QXmlStreamReader::StartElement) continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("g")) {
            std::pair<std::string, std::string> pen = pens.back();
            if (attributes.hasAttribute(QLatin1String("stroke")))
                pen.first = attributes.value(QLatin1String("stroke")).toString().toStdString();
            pen.second =
                attributes.value(QLatin1String("stroke-dasharray")).toString().toStdString();
            pens.push_back(pen);
        } else if (xml.name() == QLatin1String("text")) {
            read.texts.push_back(xml.readElementText().toStdString());
        } else if (xml.name() == QLatin1String("polyline")) {
            const QStringList points = attributes.value(QLatin1String("points"))
                                           .toString()
                                           .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (points.size() > 2) ++read.lines[pens.back()];
            ++read.allLines[pens.back()];
        }
    }
    EXPECT_FALSE(xml.hasError());
    return read;
}

// A comparison's chart: in each variable's strip a line per run in the variable's colour, the
// first solid and the second dashed; the key names each run, the legends each variable once; a
// change only the second run made is marked once, in its style; the references are the first
// run's.
TEST(PlotRecorder, AComparisonDrawsALinePerRunPerVariable) {
    MergedRun base;
    base.ticks = 1000;
    MergedRun raised = base;
    raised.changes = {{300, ControlId::Sw, "250"}};
    base.changes = {{100, ControlId::SrefVm, "600"}};
    raised.changes.insert(raised.changes.begin(), base.changes.front());
    PlotRecorder recorder =
        RecordedComparison({base, raised}, {"Base run", "With a wage rise"}, 1000);
    const TrendChart& chart = recorder.Chart();
    ASSERT_EQ(chart.runs.size(), 2u);
    EXPECT_EQ(chart.runs[0].line, LineStyle::Solid);
    EXPECT_EQ(chart.runs[1].line, LineStyle::Dashed);
    std::size_t strips = 0;
    for (const ChartPanel& panel : chart.panels) {
        for (const ChartStrip& strip : panel.strips) {
            ASSERT_EQ(strip.series.size(), 2u);
            EXPECT_EQ(strip.series[0].run, 0u);
            EXPECT_EQ(strip.series[1].run, 1u);
            EXPECT_EQ(strip.series[0].name, strip.series[1].name);
            ++strips;
        }
    }
    EXPECT_EQ(strips, 12u);
    ASSERT_EQ(chart.markers.size(), 2u) << "the shared change once, the second run's own once";
    EXPECT_EQ(chart.markers[0].run, 0u);
    EXPECT_EQ(chart.markers[1].run, 1u);
    EXPECT_EQ(chart.markers[1].label.toStdString(), "Wage, $/day \u2192 250");

    const QByteArray svg = RenderSvg(
        QSize(1024, 768),
        [&](QPainter& painter, QSize size) { DrawTrendChart(painter, size, chart); },
        QStringLiteral("compared"));
    SvgLines read = ReadSvgLines(svg);
    for (const char* name : {"Base run", "With a wage rise"})
        EXPECT_EQ(std::count(read.texts.begin(), read.texts.end(), name), 1) << name;
    for (const char* legend : {"Inventory, Goods (Vm)", "Price, $/Goods (P)", "Income, $/day (Yk)"})
        EXPECT_EQ(std::count(read.texts.begin(), read.texts.end(), legend), 1) << legend;
    // Vm, Vw and Vk share their gauges' maroon: three solid lines, three dashed, and the dashed
    // references of the first run alone.
    const std::string maroon = QColor(128, 0, 0).name().toStdString();
    EXPECT_EQ((read.lines[{maroon, ""}]), 3);
    EXPECT_EQ((read.lines[{maroon, "6,4"}]), 3);
    const std::string blue = QColor(0, 0, 255).name().toStdString();
    EXPECT_EQ((read.lines[{blue, ""}]), 1) << "Hw";
    EXPECT_EQ((read.lines[{blue, "6,4"}]), 1) << "Hw";
    int references = 0;
    for (const auto& [pen, count] : read.allLines)
        references += pen.second == "4,2" ? count : 0;
    EXPECT_EQ(references, 7);
}

// Each difference strip follows its variable's and holds each later run less the first: nothing
// until the runs part, then the difference of the states, with its extremes.
TEST(PlotRecorder, DifferenceStripsHoldEachRunLessTheFirst) {
    MergedRun base;
    base.ticks = 2000;
    MergedRun raised = base;
    raised.changes = {{800, ControlId::Sw, "250"}};
    PlotView view;
    view.differences = true;
    PlotRecorder recorder = RecordedComparison({base, raised}, {"a", "b"}, 2000, view, 4000);
    const TrendChart& chart = recorder.Chart();
    const std::vector<Market> first = States(base);
    const std::vector<Market> second = States(raised);
    const ChartPanel& plant = chart.panels[0];
    ASSERT_EQ(plant.strips.size(), 10u);
    for (std::size_t k = 0; k < plant.strips.size(); k += 2) {
        const ChartSeries& variable = plant.strips[k].series[0];
        const ChartStrip& difference = plant.strips[k + 1];
        SCOPED_TRACE(variable.name.toStdString());
        ASSERT_EQ(difference.series.size(), 1u);
        const ChartSeries& d = difference.series[0];
        EXPECT_EQ(d.name, QStringLiteral("\u0394") + variable.name);
        EXPECT_EQ(d.run, 1u);
        const double Market::*member = FindVariable(variable.name.toStdString())->member;
        double least = 0;
        double greatest = 0;
        for (std::size_t t = 0; t < first.size(); ++t) {
            least = std::min(least, second[t].*member - first[t].*member);
            greatest = std::max(greatest, second[t].*member - first[t].*member);
        }
        EXPECT_EQ(*std::min_element(d.points.values.begin(), d.points.values.end()), least);
        EXPECT_EQ(*std::max_element(d.points.values.begin(), d.points.values.end()), greatest);
        EXPECT_EQ(d.points.values.back(), second.back().*member - first.back().*member);
        for (std::size_t i = 0; i < d.points.size(); ++i) {
            if (d.points.days[i] < DayAfter(first, 799)) {
                ASSERT_EQ(d.points.values[i], 0) << i;
            }
        }
    }
}

// A stretch of days keeps the steps in it alone, its extremes among them; the axis spans it,
// cut at the run's end; a stretch after the end or between two steps is refused.
TEST(PlotRecorder, AStretchOfDaysKeepsItsStepsAlone) {
    const MergedRun plan = RunWithChanges();
    const std::vector<Market> states = States(plan);
    const struct {
        DayRange days;
        std::int64_t first;
        std::int64_t last;
    } cases[] = {{{0.25, 0.5}, 250, 500}, {{0.9, 7}, 900, 1000}, {{-3, 0.0005}, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ScenarioRun run(plan);
        PlotView view;
        view.days = c.days;
        PlotRecorder recorder(GaugedTrendPanels(), run.market(), plan.ticks, 100, view);
        run.AdvanceTo(plan.ticks, recorder);
        const TrendChart& chart = recorder.Chart();
        EXPECT_EQ(chart.firstDay, DayAfter(states, c.first));
        EXPECT_EQ(chart.lastDay, DayAfter(states, c.last));
        const ChartSeries& vm = SeriesNamed(chart, "Vm");
        const auto [least, greatest] =
            std::minmax_element(states.begin() + c.first, states.begin() + c.last + 1,
                                [](const Market& a, const Market& b) { return a.Vm < b.Vm; });
        EXPECT_EQ(*std::min_element(vm.points.values.begin(), vm.points.values.end()), least->Vm);
        EXPECT_EQ(*std::max_element(vm.points.values.begin(), vm.points.values.end()),
                  greatest->Vm);
        EXPECT_EQ(vm.points.days.front(), chart.firstDay);
        EXPECT_EQ(vm.points.days.back(), chart.lastDay);
    }
    const struct {
        DayRange days;
        const char* message;
    } refused[] = {
        {{1.5, 2}, "--plot-days 1.5:2: the run ends on day 1"},
        {{0.1001, 0.1009},
         "--plot-days 0.1001:0.1009: no step of the run falls in it (a step is "
         "0.001 days)"},
    };
    for (const auto& r : refused) {
        ScenarioRun run(plan);
        PlotView view;
        view.days = r.days;
        try {
            PlotRecorder recorder(GaugedTrendPanels(), run.market(), plan.ticks, 100, view);
            ADD_FAILURE() << "not refused: " << r.message;
        } catch (const Failure& error) {
            EXPECT_EQ(std::string(error.what()), r.message);
        }
    }
}

// On a logarithmic axis from the first tick: the first ticks each get a column of their own, the
// extremes of every tick after the start are kept, a change before the first tick stands at the
// axis's left end.
TEST(PlotRecorder, ALogarithmicAxisStartsAtTheFirstTick) {
    MergedRun plan = RunWithChanges();
    plan.ticks = 20'000;
    const std::vector<Market> states = States(plan);
    ScenarioRun run(plan);
    PlotView view;
    view.time = TimeAxis::LogDays;
    PlotRecorder recorder(GaugedTrendPanels(), run.market(), plan.ticks, 400, view);
    run.AdvanceTo(plan.ticks, recorder);
    const TrendChart& chart = recorder.Chart();
    EXPECT_EQ(chart.time, TimeAxis::LogDays);
    EXPECT_DOUBLE_EQ(chart.firstDay, -3);
    EXPECT_DOUBLE_EQ(chart.lastDay, std::log10(20.0));
    const ChartSeries& ym = SeriesNamed(chart, "Ym");
    for (std::int64_t tick = 1; tick <= 10; ++tick) {
        const double day = std::log10(static_cast<double>(tick) * 0.001);
        const bool found = std::any_of(ym.points.days.begin(), ym.points.days.end(),
                                       [day](double d) { return std::abs(d - day) < 1e-12; });
        EXPECT_TRUE(found) << "tick " << tick;
    }
    const auto [least, greatest] =
        std::minmax_element(states.begin() + 1, states.end(),
                            [](const Market& a, const Market& b) { return a.Ym < b.Ym; });
    EXPECT_EQ(*std::min_element(ym.points.values.begin(), ym.points.values.end()), least->Ym);
    EXPECT_EQ(*std::max_element(ym.points.values.begin(), ym.points.values.end()), greatest->Ym);
    ASSERT_FALSE(chart.markers.empty());
    EXPECT_DOUBLE_EQ(chart.markers.front().day, -3);

    // A run of no tick has nothing to draw on such an axis.
    MergedRun none;
    none.ticks = 0;
    ScenarioRun empty(none);
    EXPECT_THROW(PlotRecorder(GaugedTrendPanels(), empty.market(), 0, 100, view), Failure);
}

} // namespace
} // namespace mirl
