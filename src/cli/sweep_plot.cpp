/*
 * Turns the results of a whole sweep into a line chart or a heat map and writes it as a picture.
 * Both chart builders sort the parameter values for the axes and find each result by its run
 * number, so the results must be complete and in run order. SweepPlotOutput is used in two steps:
 * Prepare opens the file before the sweep, and Render draws into it afterwards. Putting the file
 * in place or abandoning it is left to the caller, through file().
 */
#include "mirl/cli/sweep_plot.hpp"

#include <QPainter>

#include <algorithm>
#include <cctype>
#include <numeric>

#include "mirl/base/error.hpp"
#include "mirl/base/text.hpp"
#include "mirl/chart/chart_output.hpp"
#include "mirl/cli/csv_writer.hpp"
#include "mirl/cli/plot_output.hpp"

namespace mirl {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

/// The positions of a parameter's values in increasing order of the values.
std::vector<std::size_t> Increasing(const SweepParameter& parameter) {
    std::vector<std::size_t> order(parameter.values.size());
    // Positions are sorted instead of the values, because run numbers count positions in the list
    // as given. Values 300,100,200 give the order 1, 2, 0.
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return parameter.values[a] < parameter.values[b];
    });
    return order;
}

/// The run where the first parameter takes its `first`-th value and the second its `second`-th;
/// every other parameter (there are none when this is asked) its first.
std::int64_t RunNumberAt(const SweepPlan& plan, std::size_t first, std::size_t second) {
    const auto count = [&](std::size_t p) {
        return static_cast<std::int64_t>(plan.parameters[p].values.size());
    };
    // The first parameter varies slowest, so each step of it skips as many runs as the second has
    // values. With 3 and 4 values, positions 2 and 1 give run 2 * 4 + 1 = 9. With a single
    // parameter `second` plays no part.
    std::int64_t run = static_cast<std::int64_t>(first);
    if (plan.parameters.size() > 1) run = run * count(1) + static_cast<std::int64_t>(second);
    for (std::size_t p = 2; p < plan.parameters.size(); ++p) {
        run *= count(p);
    }
    return run;
}

QString ValueText(double value) {
    return QString::fromStdString(ShortestText(value));
}

} // namespace

QString MeasureLabel(const Measure& measure) {
    const std::string_view unit = MeasureUnit(measure);
    const QString name = Text(MeasureName(measure));
    // A measure without a unit is labelled by its name alone, with no comma left hanging.
    if (unit.empty()) return name;
    return name + QStringLiteral(", ") + Text(std::string(unit));
}

XyChart SweepXyChart(const SweepPlan& plan, SweepResults results, std::size_t measureIndex) {
    const SweepParameter& across = plan.parameters.front();
    const QString measure = Text(MeasureName(plan.measures[measureIndex]));
    XyChart chart;
    chart.texts = {measure + QStringLiteral(" against ") + Text(across.name), Text(across.name),
                   MeasureLabel(plan.measures[measureIndex])};
    const std::vector<std::size_t> xs = Increasing(across);
    const bool lines = plan.parameters.size() > 1;
    // With one parameter the list holds a single 0, so the loop below runs once and draws one line
    // named after the measure.
    const std::vector<std::size_t> ls =
        lines ? Increasing(plan.parameters[1]) : std::vector<std::size_t>{0};
    for (const std::size_t l : ls) {
        XyLine line;
        line.name = lines ? Text(plan.parameters[1].name) + QStringLiteral(" = ") +
                                ValueText(plan.parameters[1].values[l])
                          : measure;
        for (const std::size_t x : xs) {
            line.x.push_back(across.values[x]);
            // The index is the run's number in the whole sweep, counted from 0, which is why
            // --plot is refused together with --shard.
            line.y.push_back(results[static_cast<std::size_t>(RunNumberAt(plan, x, l))]);
        }
        chart.lines.push_back(std::move(line));
    }
    return chart;
}

// Needs at least two varied parameters, which CheckPlot has made sure of for --plot-heatmap.
HeatMap SweepHeatMap(const SweepPlan& plan, SweepResults results, std::size_t measureIndex) {
    const SweepParameter& across = plan.parameters[0];
    const SweepParameter& up = plan.parameters[1];
    const QString measure = Text(MeasureName(plan.measures[measureIndex]));
    HeatMap map;
    map.texts = {measure + QStringLiteral(" over ") + Text(across.name) + QStringLiteral(" and ") +
                     Text(up.name),
                 Text(across.name), Text(up.name)};
    map.valueLabel = MeasureLabel(plan.measures[measureIndex]);
    const std::vector<std::size_t> xs = Increasing(across);
    const std::vector<std::size_t> ys = Increasing(up);
    for (const std::size_t x : xs)
        map.x.push_back(across.values[x]);
    // The values are stored row by row, with x running fastest, although in run order the first
    // parameter varies slowest. With 3 x values, the cell at x position 2 and y position 1 is
    // entry 1 * 3 + 2 = 5.
    for (const std::size_t y : ys) {
        map.y.push_back(up.values[y]);
        for (const std::size_t x : xs) {
            map.values.push_back(results[static_cast<std::size_t>(RunNumberAt(plan, x, y))]);
        }
    }
    return map;
}

SweepPlotOutput::SweepPlotOutput(std::string path, bool heatMap)
    : path_(std::move(path)), heatMap_(heatMap) {}

SweepPlotOutput::~SweepPlotOutput() = default;

// Called before the first run, so that a path that cannot be opened stops the sweep before any
// work is done. Render writes to the file opened here.
void SweepPlotOutput::Prepare() {
    gui_.emplace();
    file_.Open(path_);
}

void SweepPlotOutput::Render(const SweepPlan& plan, SweepResults results, std::size_t measure) {
    const QSize size(kWidth, kHeight);
    ChartDrawing draw;
    QString title;
    if (heatMap_) {
        HeatMap map = SweepHeatMap(plan, results, measure);
        // The title is copied out first, because the next statement moves the map into the drawing
        // function, which then owns it.
        title = map.texts.title;
        draw = [map = std::move(map)](QPainter& painter, QSize at) {
            DrawHeatMap(painter, at, map);
        };
    } else {
        XyChart chart = SweepXyChart(plan, results, measure);
        title = chart.texts.title;
        draw = [chart = std::move(chart)](QPainter& painter, QSize at) {
            DrawXyChart(painter, at, chart);
        };
    }
    const QByteArray bytes = PlotFormatOf(path_) == PlotFormat::Svg ? RenderSvg(size, draw, title)
                                                                    : RenderPng(size, draw);
    // An empty picture counts as a failed drawing. Throwing here comes before the write and before
    // the caller commits any output.
    if (bytes.isEmpty()) throw Failure(Error("cannot draw the chart for '" + path_ + "'"));
    file_.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace mirl
