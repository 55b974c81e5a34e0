/*
 * Records the market at the start and after each tick, for one run or several compared ones, and
 * builds a trend chart from it. The constructor works out which samples the view keeps and sets up
 * the decimator. Ticked then feeds it, Changed notes steps in the reference values and day
 * markers, and Chart puts it all together. They share one numbering of the series: variables in
 * panel order, run after run, then the differences from the first run.
 */
#include "mirl/cli/plot_recorder.hpp"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "mirl/base/error.hpp"
#include "mirl/base/text.hpp"
#include "mirl/chart/change_label.hpp"
#include "mirl/qtext/qt_string.hpp"

namespace mirl {

namespace {

// A variable's position here is its index within each run's block of series, and Chart counts
// through the panels in the same order to find it again.
std::vector<double Market::*> SeriesVariables(const std::vector<TrendPanel>& panels) {
    std::vector<double Market::*> values;
    for (const TrendPanel& panel : panels) {
        for (const TrendVariable& variable : panel.variables)
            values.push_back(variable.value);
    }
    return values;
}

template <typename T> std::size_t HeldBytes(const std::vector<T>& items) {
    return items.capacity() * sizeof(T);
}

/// The first and last samples of a run of `ticks` ticks from `start` that `view` keeps.
std::pair<std::int64_t, std::int64_t> SamplesInView(const PlotView& view, const Market& start,
                                                    std::int64_t ticks) {
    ticks = std::max<std::int64_t>(ticks, 0);
    std::int64_t first = 0;
    std::int64_t last = ticks;
    if (view.days) {
        const std::string option =
            "--plot-days " + ShortestText(view.days->from) + ":" + ShortestText(view.days->to);
        const double lastDay = start.days + static_cast<double>(ticks) * start.dt;
        if (view.days->from > lastDay)
            throw Failure(Error(option + ": the run ends on day " + ShortestText(lastDay)));
        // Rounding inwards keeps only samples inside the window: from day 0 with steps of 0.5,
        // days 10.2 to 20.3 give ceil(20.4) = 21 and floor(40.6) = 40.
        const double from = std::ceil((view.days->from - start.days) / start.dt);
        const double to = std::floor((view.days->to - start.days) / start.dt);
        // Clamps while the value is still a double, because converting one outside the range of
        // int64_t is undefined. NaN would pass through clamp, so it is replaced first.
        const auto held = [ticks](double sample) {
            return static_cast<std::int64_t>(
                std::clamp(std::isnan(sample) ? 0.0 : sample, 0.0, static_cast<double>(ticks)));
        };
        first = held(from);
        // A window that closes before the start must not be clamped to sample 0, which would draw
        // the start; -1 leaves first > last, and the check below refuses it.
        last = to < 0 ? -1 : held(to);
        if (first > last) {
            throw Failure(Error(option + ": no step of the run falls in it (a step is " +
                                ShortestText(start.dt) + " days)"));
        }
    }
    if (view.time == TimeAxis::LogDays) {
        // Sample 0 is the start itself, with no time elapsed to take a logarithm of. A run of 0
        // ticks then has first 1 and last 0 and is refused.
        first = std::max<std::int64_t>(first, 1);
        if (first > last) throw Failure(Error("--plot-time log: the run has no tick to draw"));
    }
    return {first, last};
}

/// Column starts as wide as each other on a logarithmic axis over samples first..last.
std::vector<std::int64_t> LogColumnStarts(std::int64_t first, std::int64_t last,
                                          std::size_t columns) {
    const std::int64_t count = last - first + 1;
    const double low = std::log(static_cast<double>(first));
    const double high = std::log(static_cast<double>(last + 1));
    std::vector<std::int64_t> starts(columns + 1);
    for (std::size_t c = 0; c <= columns; ++c) {
        const double share = static_cast<double>(c) / static_cast<double>(columns);
        // Equal steps in the logarithm: samples 1 to 99 in 2 columns put the middle at
        // exp(log(100) / 2) = 10, offset 9, so the starts are 0, 9 and 99.
        const double sample = std::exp(low + (high - low) * share);
        const auto offset = static_cast<std::int64_t>(std::clamp(
            std::round(sample) - static_cast<double>(first), 0.0, static_cast<double>(count)));
        // Starts are offsets from first and never go down. Where columns are narrower than one
        // sample, neighbours round to the same offset and the column between them is empty.
        starts[c] = c == 0 ? 0 : std::max(starts[c - 1], offset);
    }
    starts.back() = count;
    return starts;
}

RunDecimator MakeDecimator(std::size_t series, std::size_t columns, const PlotView& view,
                           const Market& start, std::int64_t ticks) {
    const auto [first, last] = SamplesInView(view, start, ticks);
    const RunDecimatorSettings settings{series, columns, last - first + 1,
                                        start.days + static_cast<double>(first) * start.dt,
                                        start.dt};
    if (view.time != TimeAxis::LogDays) return RunDecimator(settings);
    return RunDecimator(settings, LogColumnStarts(first, last, std::max<std::size_t>(columns, 1)));
}

/// The styles of the runs compared, in turn.
constexpr std::array<LineStyle, 3> kLaterRuns{LineStyle::Dashed, LineStyle::Dotted,
                                              LineStyle::DashDotted};

} // namespace

PlotRecorder::PlotRecorder(std::vector<TrendPanel> panels, const Market& start, std::int64_t ticks,
                           std::size_t columns, const PlotView& view)
    : PlotRecorder(std::move(panels), std::vector<std::string>{std::string()},
                   std::array<const Market*, 1>{&start}, ticks, columns, view) {}

// There must be at least one start, and a name for each when runs are compared. The first run's
// start day and step stand for all runs. values_ reads panels_, variables_ reads values_, and
// decimator_ reads variables_ and runs_, so each has to be declared after what it reads.
PlotRecorder::PlotRecorder(std::vector<TrendPanel> panels, std::span<const std::string> names,
                           std::span<const Market* const> starts, std::int64_t ticks,
                           std::size_t columns, const PlotView& view)
    : panels_(std::move(panels)), names_(names.begin(), names.end()), runs_(starts.size()),
      view_(view), values_(SeriesVariables(panels_)), variables_(values_.size()),
      firstSample_(SamplesInView(view, *starts.front(), ticks).first),
      lastSample_(SamplesInView(view, *starts.front(), ticks).second),
      startDay_(starts.front()->days), dayStep_(starts.front()->dt),
      decimator_(MakeDecimator(variables_ * runs_ +
                                   (view.differences && runs_ > 1 ? variables_ * (runs_ - 1) : 0),
                               columns, view, *starts.front(), ticks)) {
    for (std::size_t run = 0; run < runs_; ++run) {
        std::size_t series = 0;
        for (const TrendPanel& panel : panels_) {
            for (const TrendVariable& variable : panel.variables) {
                if (variable.reference != nullptr) {
                    references_.push_back({series, run, variable.reference, {}});
                    // Each reference begins with one point, which Changed and Chart count on when
                    // they take back().
                    references_.back().steps.Append(startDay_, starts[run]->*variable.reference);
                }
                ++series;
            }
        }
    }
    // The start, sample 0, as every run has it.
    if (runs_ == 1) {
        Ticked(*starts.front());
        return;
    }
    if (!Offer()) return;
    const std::size_t plain = variables_ * runs_;
    // Series below plain belong to the runs themselves, the rest to the differences: with 3
    // variables and 2 runs, s = 4 is variable 1 of run 1, and s = 7 has d = 1, variable 1 of run 1
    // minus run 0.
    decimator_.PushWith([&](std::size_t s) {
        if (s < plain) return starts[s / variables_]->*values_[s % variables_];
        const std::size_t d = s - plain;
        const double Market::*member = values_[d % variables_];
        return starts[d / variables_ + 1]->*member - starts.front()->*member;
    });
}

void PlotRecorder::Ticked(const RunComparison& runs) noexcept {
    if (!Offer()) return;
    const std::size_t plain = variables_ * runs_;
    decimator_.PushWith([&](std::size_t s) {
        if (s < plain) return runs.market(s / variables_).*values_[s % variables_];
        const std::size_t d = s - plain;
        const double Market::*member = values_[d % variables_];
        return runs.market(d / variables_ + 1).*member - runs.market(0).*member;
    });
}

void PlotRecorder::Changed(std::size_t run, const Market& market,
                           std::span<const ScheduledChange> changes) {
    if (changes.empty()) return;
    const double day = SampleDay(offered_);
    for (ReferenceSteps& reference : references_) {
        if (reference.run != run) continue;
        SeriesPoints& steps = reference.steps;
        const double value = market.*reference.member;
        const double before = steps.values.back();
        if (value == before) continue;
        // The old value is repeated on the day of the change, so that the line steps instead of
        // sloping: 5 from day 0, changed to 7 on day 10, gives (0, 5), (10, 5), (10, 7). A second
        // change that day to 8 adds only (10, 8).
        if (steps.days.back() < day) steps.Append(day, before);
        steps.Append(day, value);
    }
    const QString label = ChangeLabelOf(changes);
    // A change every run made alike is marked once, as the first run's.
    const bool shared = std::any_of(markers_.begin(), markers_.end(), [&](const DayMarker& m) {
        return m.day == day && m.label == label;
    });
    if (!shared) markers_.push_back({day, label, run});
}

double PlotRecorder::AxisDay(double day) const {
    if (view_.time != TimeAxis::LogDays) return day;
    // The logarithm is of the days elapsed since the start, held to at least one step so that a
    // mark at the start does not land at log10(0): with steps of 0.1, the start day becomes -1.
    return std::log10(std::max(day - startDay_, dayStep_));
}

// May be called again: references_ and markers_ keep plain days, and only the copies drawn are
// turned into axis days. The result is the member chart_, which the next call rebuilds.
const TrendChart& PlotRecorder::Chart() {
    const std::size_t series = decimator_.seriesCount();
    points_.resize(series);
    for (std::size_t s = 0; s < series; ++s) {
        points_[s] = decimator_.Points(s);
        for (double& day : points_[s].days)
            day = AxisDay(day);
    }
    const double lastDay = SampleDay(lastSample_);
    // A reference stays where the last change left it up to the end of the run.
    std::vector<const SeriesPoints*> referenceOf(variables_ * runs_, nullptr);
    // Sized in full before the loop, since referenceOf keeps addresses of its elements and growing
    // would move them.
    drawnReferences_.resize(references_.size());
    for (std::size_t r = 0; r < references_.size(); ++r) {
        drawnReferences_[r] = references_[r].steps;
        SeriesPoints& drawn = drawnReferences_[r];
        if (drawn.days.back() < lastDay) drawn.Append(lastDay, drawn.values.back());
        for (double& day : drawn.days)
            day = AxisDay(day);
        referenceOf[references_[r].run * variables_ + references_[r].series] = &drawn;
    }

    chart_ = {};
    const std::size_t plain = variables_ * runs_;
    const bool differences = view_.differences && runs_ > 1;
    std::size_t index = 0;
    for (const TrendPanel& panel : panels_) {
        ChartPanel& chartPanel = chart_.panels.emplace_back();
        chartPanel.title = panel.title;
        for (const TrendVariable& variable : panel.variables) {
            ChartStrip& strip = chartPanel.strips.emplace_back();
            for (std::size_t run = 0; run < runs_; ++run) {
                const std::size_t s = run * variables_ + index;
                const SeriesPoints* reference = referenceOf[s];
                strip.series.push_back(
                    {variable.name, variable.unit, variable.colour, points_[s].View(),
                     reference ? reference->View() : SeriesView{}, variable.caption, run});
            }
            if (differences) {
                ChartStrip& difference = chartPanel.strips.emplace_back();
                const QString caption = variable.caption.isEmpty()
                                            ? QString()
                                            : QStringLiteral("\u0394 ") + variable.caption;
                for (std::size_t run = 1; run < runs_; ++run) {
                    // Run 0 has no difference, being what the others are measured against, so the
                    // blocks start with run 1: for 3 variables and 2 runs, variable 2 of run 1 is
                    // series 6 + 0 + 2 = 8.
                    const std::size_t s = plain + (run - 1) * variables_ + index;
                    difference.series.push_back({QStringLiteral("\u0394") + variable.name,
                                                 variable.unit, variable.colour, points_[s].View(),
                                                 SeriesView{}, caption, run});
                }
            }
            ++index;
        }
    }
    chart_.firstDay = AxisDay(SampleDay(firstSample_));
    chart_.lastDay = AxisDay(lastDay);
    chart_.markers = markers_;
    for (DayMarker& marker : chart_.markers)
        marker.day = AxisDay(marker.day);
    chart_.time = view_.time;
    if (runs_ > 1) {
        for (std::size_t run = 0; run < runs_; ++run) {
            // Run 0 is solid and later runs take the three styles in turn, so run 4 is dashed
            // again like run 1.
            chart_.runs.push_back(
                {ToQString(names_[run]),
                 run == 0 ? LineStyle::Solid : kLaterRuns[(run - 1) % kLaterRuns.size()]});
        }
    }
    return chart_;
}

std::size_t PlotRecorder::MemoryBytes() const {
    // sizeof(*this) already covers the decimator_ object, so its size is taken off the decimator's
    // own figure.
    std::size_t bytes = sizeof(*this) + decimator_.MemoryBytes() - sizeof(decimator_) +
                        HeldBytes(values_) + HeldBytes(references_) + HeldBytes(markers_) +
                        HeldBytes(names_);
    for (const ReferenceSteps& reference : references_)
        bytes += HeldBytes(reference.steps.days) + HeldBytes(reference.steps.values);
    for (const DayMarker& marker : markers_)
        bytes += static_cast<std::size_t>(marker.label.capacity()) * sizeof(QChar);
    return bytes;
}

} // namespace mirl
