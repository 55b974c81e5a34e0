#include "mirl/chart/axis_labels.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "chart_pictures.hpp"
#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/sweep_frame.hpp"
#include "mirl/chart/text_drawer.hpp"
#include "mirl/chart/trend_canvas.hpp"
#include "mirl/chart/trend_chart.hpp"
#include "mirl/chart/trend_drawing.hpp"
#include "text_recording.hpp"

namespace mirl {
namespace {

const QColor kRed(255, 0, 0);
const QSize kPicture(1200, 1000);

/// A label drawn: the number it says and the box it takes.
struct Label {
    double value = 0;
    QRectF box;
};

/// The labels among `texts`, each a number; a text that is not a finite number is a fault.
std::vector<Label> Numbers(const std::vector<DrawnText>& texts, std::ostringstream& faults) {
    std::vector<Label> labels;
    for (const DrawnText& text : texts) {
        bool number = false;
        const double value = text.text.toDouble(&number);
        if (!number || !std::isfinite(value)) {
            faults << "'" << text.text.toStdString() << "' is not a number; ";
            continue;
        }
        labels.push_back({value, text.box});
    }
    return labels;
}

/// True for 1, 2 or 5 times a power of ten.
bool IsNiceStep(double step) {
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / power;
    constexpr double kNice[] = {1, 2, 5, 10};
    return std::any_of(std::begin(kNice), std::end(kNice),
                       [&](double nice) { return std::abs(mantissa - nice) < 1e-6; });
}

/// The values in increasing order, with faults noted unless they step evenly (by a nice step,
/// where there are three or more; two labels are evenly spaced whatever they say).
void CheckEvenlySpaced(std::vector<double> values, std::ostringstream& faults) {
    std::sort(values.begin(), values.end());
    if (values.size() < 2) return;
    const double step = values[1] - values[0];
    for (std::size_t i = 2; i < values.size(); ++i) {
        if (std::abs(values[i] - values[i - 1] - step) > 1e-6 * step)
            faults << "labels not evenly spaced; ";
    }
    if (values.size() >= 3 && !IsNiceStep(step)) faults << "a step of " << step << " is not nice; ";
}

std::string List(const std::vector<Label>& labels) {
    std::ostringstream out;
    for (const Label& label : labels)
        out << label.value << " ";
    return out.str();
}

/// What is wrong with the labels a value axis of `ticks` draws left of `plot`, mapped by `map`,
/// in the rows of `band`; empty when nothing is. They must be numbers at ticks, evenly spaced,
/// each within half its height of its tick, inside the band and the picture, clear of each
/// other by the least gap, every label the ticks hold drawn (none left for the drawing to drop),
/// at least two where the band is two labels high, one where it is one (where `wideRoom`, the
/// room left of the plot fitting the labels), and `leastLabels` at any rate.
std::string ValueAxisFaults(const AxisTicks& ticks, const QRect& plot, const QRect& band,
                            const AxisMap& map, const ChartStyle& style,
                            std::size_t leastLabels = 0, bool wideRoom = true) {
    const std::vector<DrawnText> texts = RecordTexts(kPicture, [&](QPainter& painter) {
        TextDrawer text(painter, nullptr);
        text.SetFont(LabelFont(style));
        DrawValueAxis(painter, text, plot, band, ticks, map, style);
    });
    const double height = QFontMetricsF(LabelFont(style)).height();
    std::ostringstream faults;
    const std::vector<Label> labels = Numbers(texts, faults);
    const QString overlaps = Overlaps(texts);
    if (!overlaps.isEmpty()) faults << "overlapping: " << overlaps.toStdString();
    for (std::size_t i = 1; i < labels.size(); ++i) {
        const double apart = std::abs(labels[i].box.center().y() - labels[i - 1].box.center().y());
        if (apart < height + kStackedGap - 1e-6)
            faults << labels[i - 1].value << " and " << labels[i].value << " crowd each other; ";
    }
    std::vector<double> values;
    for (const Label& label : labels) {
        values.push_back(label.value);
        const QRectF& box = label.box;
        if (box.left() < 0 || box.right() > plot.left() || box.top() < band.top() - 1e-6 ||
            box.bottom() > band.top() + band.height() + 1e-6)
            faults << label.value << " is not inside its room; ";
        const auto tick = std::find_if(ticks.values.begin(), ticks.values.end(), [&](double v) {
            return std::abs(v - label.value) <= 1e-9 * std::max(ticks.step, std::abs(v));
        });
        if (tick == ticks.values.end()) {
            faults << label.value << " is at no tick; ";
        } else if (std::abs(box.center().y() - map(*tick)) > height / 2 + 1e-6) {
            faults << label.value << " is away from its tick; ";
        }
    }
    CheckEvenlySpaced(values, faults);
    const auto held =
        static_cast<std::size_t>(std::count_if(ticks.labels.begin(), ticks.labels.end(),
                                               [](const auto& label) { return !label.empty(); }));
    if (held != texts.size()) faults << held << " labels held, " << texts.size() << " drawn; ";
    if (wideRoom && band.height() >= 2 * height + kStackedGap && labels.size() < 2)
        faults << "fewer than two labels; ";
    if (wideRoom && band.height() >= height && labels.empty()) faults << "no label; ";
    if (labels.size() < leastLabels) faults << "fewer than " << leastLabels << " labels; ";
    if (!faults.str().empty()) faults << "(labels " << List(labels) << ")";
    return faults.str();
}

/// What is wrong with the labels under `plot` of the horizontal axis `ticks`, mapped by `map`,
/// in a picture `pictureWidth` wide; `log` for an axis of logarithms (LogTicks), whose labels are
/// all its ticks, powers of ten evenly spaced, or two.
std::string BottomLabelFaults(const AxisTicks& ticks, const QRect& plot, const AxisMap& map,
                              int pictureWidth, bool log, const ChartStyle& style) {
    const std::vector<DrawnText> texts = RecordTexts(kPicture, [&](QPainter& painter) {
        TextDrawer text(painter, nullptr);
        text.SetFont(LabelFont(style));
        DrawBottomLabels(painter, text, plot, ticks, map, style);
    });
    std::ostringstream faults;
    const std::vector<Label> labels = Numbers(texts, faults);
    const QString overlaps = Overlaps(texts);
    if (!overlaps.isEmpty()) faults << "overlapping: " << overlaps.toStdString();
    std::vector<double> positions; // the labels' values as the axis has them
    for (const Label& label : labels) {
        const double position = log ? std::log10(label.value) : label.value;
        positions.push_back(position);
        if (label.box.left() < 0 || label.box.right() > pictureWidth)
            faults << label.value << " is not inside the picture; ";
        if (label.box.left() - 0.5 > map(position) || label.box.right() + 0.5 < map(position))
            faults << label.value << " is away from its tick; ";
    }
    if (!log) {
        CheckEvenlySpaced(positions, faults);
    } else if (labels.size() != ticks.values.size() && labels.size() > 2) {
        for (const double position : positions) {
            if (std::abs(position - std::round(position)) > 1e-9)
                faults << "a label between powers of ten while others are left out; ";
        }
        std::vector<double> powers;
        for (const double position : positions)
            powers.push_back(std::round(position));
        // Every power's step is nice enough: a power of ten every so many.
        std::sort(powers.begin(), powers.end());
        for (std::size_t i = 2; i < powers.size(); ++i) {
            if (powers[i] - powers[i - 1] != powers[1] - powers[0])
                faults << "powers of ten not evenly spaced; ";
        }
    }
    // Room for two: two ticks whose labels, written to the ticks' own precision, fit side by
    // side.
    const QFontMetricsF metrics(LabelFont(style));
    const auto width = [&](double value) {
        const std::string text =
            log ? TickLabel(std::pow(10.0, value), std::pow(10.0, std::floor(value + 1e-9)))
                : TickLabel(value, ticks.step);
        return metrics.horizontalAdvance(QString::fromStdString(text));
    };
    bool roomForTwo = false;
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
        for (std::size_t j = i + 1; j < ticks.values.size(); ++j) {
            const double a = width(ticks.values[i]);
            const double b = width(ticks.values[j]);
            const double left = map(ticks.values[i]);
            const double right = map(ticks.values[j]);
            roomForTwo = roomForTwo || (left - a / 2 >= 0 && right + b / 2 <= pictureWidth &&
                                        right - left >= (a + b) / 2 + kSideBySideGap);
        }
    }
    if (roomForTwo && labels.size() < 2) faults << "fewer than two labels; ";
    if (labels.empty()) faults << "no label; ";
    if (!faults.str().empty()) faults << "(labels " << List(labels) << ")";
    return faults.str();
}

/// The label room the trend chart leaves left of its plots, in `style`.
int PlotLeft(const ChartStyle& style) {
    const QFontMetricsF metrics(LabelFont(style));
    return style.margin +
           static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("-8888.88")))) + 4;
}

/// A style whose ticks are asked to crowd their labels: gaps far smaller than the labels.
ChartStyle Crowded(double zoom) {
    ChartStyle style = ZoomedChartStyle(ChartStyle{}, zoom);
    style.minValueTickGap = 6;
    style.minTimeTickGap = 16;
    return style;
}

struct ValueCase {
    const char* name;
    double low;
    double high;
};

// The ranges the model's strips show: levels from zero, differences across it, settled values,
// fractions, very small and very large values.
const ValueCase kValueCases[] = {
    {"inventoryDifference", 0, 95}, {"price", 0, 23.5},
    {"reserve", 0, 2000},           {"reserveDifference", -110, 55},
    {"hoursPerDay", 0.70, 0.75},    {"hoursFromZero", 0, 0.8},
    {"priceDifference", -4.2, 0.1}, {"hoursDifference", -0.55, 0.7},
    {"settled", 494.4, 494.4},      {"near2000", 1950, 2050},
    {"acrossZero", -2500, 4200},    {"tiny", 1e-7, 3e-7},
    {"huge", 1e9, 1.3e9},           {"plant", 0, 1100},
    {"negative", -3.3e-5, -3.1e-5}, {"wideAcrossZero", -1e6, 1e6},
    {"capital", 17.5, 1812.25},     {"settledSmall", 0.0123, 0.0123},
};

// Every value axis a strip fits, for every range, in strips from a little less than a label high
// to a tall one (the 40 to 80 pixels of a chart of many strips among them), at zoom 1 and 2 and
// with ticks that crowd their labels, with the room a chart leaves left of its plots and with
// too little: its labels are evenly spaced numbers at its ticks, inside the room left of the plot
// and its height, clear of each other, and two at least where the strip is two labels high.
TEST(ValueAxisLabels, AreEvenlySpacedAndFitEveryStrip) {
    const int heights[] = {10, 20, 26, 30, 36, 40,  44,  47,  52,  55,  60, 64,
                           70, 75, 78, 80, 90, 100, 120, 150, 200, 300, 500};
    const struct {
        const char* name;
        ChartStyle style;
    } styles[] = {{"plain", ChartStyle{}},
                  {"zoomed", ZoomedChartStyle(ChartStyle{}, 2)},
                  {"crowded", Crowded(1)},
                  {"crowdedZoomed", Crowded(1.5)}};
    for (const auto& s : styles) {
        for (const ValueCase& c : kValueCases) {
            for (const int height : heights) {
                // The room a chart leaves left of its plots, and a third of it, too narrow for
                // many labels.
                for (const bool wide : {true, false}) {
                    const int left = wide ? PlotLeft(s.style) : PlotLeft(s.style) / 3;
                    const QRect plot(left, 10, 400, height);
                    const AxisTicks ticks = FitStripAxis({c.low, c.high}, plot, plot, s.style);
                    EXPECT_EQ(ValueAxisFaults(ticks, plot, plot, ValueAxisMap(ticks, plot), s.style,
                                              0, wide),
                              "")
                        << s.name << ", " << c.name << " in a strip " << height << " high, " << left
                        << " from the left";
                }
            }
        }
    }
}

// What a reader must see on strips of a 1024 x 768 chart (78 pixels high) and on smaller ones:
// the values written down from the ticks a strip gets and the room its labels have; a label
// alone is the one nearest its tick.
TEST(ValueAxisLabels, LabelTheRoundestValuesThatFit) {
    const struct {
        double low;
        double high;
        int height;
        std::vector<std::string> labels; // bottom to top
        int above = 0;                   // rows above the plot the labels may take too
    } cases[] = {
        // Ticks 0 to 100 by 20, 15 pixels apart: the end labels pulled into the strip touch
        // their neighbours, 50 by 50 fit.
        {0, 95, 78, {"0", "50", "100"}},
        // Ticks 0 to 25 by 5: every second labelled, the top left as a gridline.
        {0, 23.5, 78, {"0", "10", "20"}},
        {0, 2000, 78, {"0", "1000", "2000"}},
        // Ticks -1 to 1 by 0.5, 18.5 pixels apart: all fit.
        {-0.55, 0.7, 78, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        // Ticks 100 to 300 in a strip two labels high: 200 alone is the only multiple of a
        // coarser step, so the two ends.
        {150, 250, 30, {"100", "300"}},
        // Less than two labels high, ticks 0 and 500: the roundest value alone.
        {150, 250, 20, {"0"}},
        // The same with 4 rows more above: the label of 500 sits on its gridline, that of 0
        // would be pulled 4 pixels off it.
        {150, 250, 20, {"500"}, 4},
        // Less than one label high: none.
        {150, 250, 10, {}},
    };
    const ChartStyle style;
    for (const auto& c : cases) {
        const QRect plot(PlotLeft(style), 10, 400, c.height);
        const QRect band(0, plot.top() - c.above, plot.left(), plot.height() + c.above);
        const AxisTicks ticks = FitStripAxis({c.low, c.high}, plot, band, style);
        std::vector<std::pair<double, std::string>> drawn;
        const std::vector<DrawnText> texts = RecordTexts(kPicture, [&](QPainter& painter) {
            TextDrawer text(painter, nullptr);
            text.SetFont(LabelFont(style));
            DrawValueAxis(painter, text, plot, band, ticks, ValueAxisMap(ticks, plot), style);
        });
        for (const DrawnText& text : texts)
            drawn.emplace_back(-text.box.center().y(), text.text.toStdString());
        std::sort(drawn.begin(), drawn.end());
        std::vector<std::string> labels;
        for (const auto& [y, label] : drawn)
            labels.push_back(label);
        EXPECT_EQ(labels, c.labels)
            << c.low << " to " << c.high << " in " << c.height << "+" << c.above;
    }
}

// The time axis under a chart, linear or logarithmic, over spans whose labels are short or long
// (days written with an exponent), in wide and narrow pictures, at zoom 1 and 2 and with ticks
// that crowd their labels: the labels are evenly spaced numbers at their ticks, in the picture,
// clear of each other; on a log scale, the powers of ten evenly spaced, and 2 and 5 between them
// only where every tick is labelled.
TEST(TimeAxisLabels, AreEvenlySpacedAndFit) {
    const struct {
        const char* name;
        double first;
        double last;
        bool log;
    } cases[] = {
        {"month", 0, 30, false},
        {"year", 0, 365, false},
        {"thousand", 0, 1000, false},
        {"later", 12345, 12400, false},
        {"fineSteps", 12345, 12345.0001, false},
        {"million", 0, 1e6, false},
        {"fromOneTick", 0.001, 30, true},
        {"decades", 0.001, 1000, true},
        {"manyDecades", 1e-3, 1e9, true},
        {"withinDecade", 2, 30, true},
        {"lessThanADecade", 1.2, 1.8, true},
    };
    const QSize sizes[] = {QSize(1600, 400), QSize(1024, 768), QSize(640, 480), QSize(300, 200),
                           QSize(240, 180)};
    const struct {
        const char* name;
        ChartStyle style;
    } styles[] = {{"plain", ChartStyle{}},
                  {"zoomed", ZoomedChartStyle(ChartStyle{}, 2)},
                  {"crowded", Crowded(1)},
                  {"crowdedZoomed", Crowded(2)}};
    for (const auto& s : styles) {
        for (const auto& c : cases) {
            for (const QSize size : sizes) {
                TestChart test;
                test.AddPanel("Plant");
                const double first = c.log ? std::log10(c.first) : c.first;
                const double last = c.log ? std::log10(c.last) : c.last;
                SeriesPoints points;
                points.Append(first, 1);
                points.Append(last, 2);
                test.AddStrip("Vm", "Goods", kRed, points);
                test.chart.firstDay = first;
                test.chart.lastDay = last;
                test.chart.time = c.log ? TimeAxis::LogDays : TimeAxis::Days;
                const TrendLayout layout = LayoutTrendChart(size, test.chart, s.style);
                const AxisTicks ticks =
                    TimeTicks(test.chart, layout, s.style, QFontMetricsF(LabelFont(s.style)));
                const AxisMap map{layout.firstDay, layout.lastDay,
                                  static_cast<double>(layout.plotLeft),
                                  static_cast<double>(layout.plotRight)};
                EXPECT_EQ(BottomLabelFaults(ticks, layout.panels[0].plots[0], map, size.width(),
                                            c.log, s.style),
                          "")
                    << s.name << ", " << c.name << " in " << size.width() << "x" << size.height();
            }
        }
    }
}

/// The labels `draw` writes, left to right.
std::vector<std::string> LabelsAlong(const std::function<void(QPainter&, TextDrawer&)>& draw,
                                     const ChartStyle& style) {
    std::vector<DrawnText> texts = RecordTexts(kPicture, [&](QPainter& painter) {
        TextDrawer text(painter, nullptr);
        text.SetFont(LabelFont(style));
        draw(painter, text);
    });
    std::sort(texts.begin(), texts.end(),
              [](const DrawnText& a, const DrawnText& b) { return a.box.left() < b.box.left(); });
    std::vector<std::string> labels;
    for (const DrawnText& text : texts)
        labels.push_back(text.text.toStdString());
    return labels;
}

// A log time axis keeps its powers of ten, with 2 and 5 between them where all fit and none
// where they would not, the labels at 22 pixels wider than a third of a decade here.
TEST(TimeAxisLabels, KeepThePowersOfTenAnd2And5OnlyWhereAllFit) {
    ChartStyle large;
    large.fontPixelSize = 22;
    large.minTimeTickGap = 16;
    ChartStyle small = large;
    small.fontPixelSize = 11;
    const struct {
        ChartStyle style;
        std::vector<std::string> labels;
    } cases[] = {
        {small,
         {"0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2", "5",
          "10", "20"}},
        {large, {"0.001", "0.01", "0.1", "1", "10"}},
    };
    for (const auto& c : cases) {
        TestChart test;
        test.AddPanel("Plant");
        SeriesPoints points;
        points.Append(-3, 1);
        points.Append(std::log10(30), 2);
        test.AddStrip("Vm", "Goods", kRed, points);
        test.chart.firstDay = -3;
        test.chart.lastDay = std::log10(30);
        test.chart.time = TimeAxis::LogDays;
        const QSize size(1024, 300);
        const TrendLayout layout = LayoutTrendChart(size, test.chart, c.style);
        const AxisTicks ticks =
            TimeTicks(test.chart, layout, c.style, QFontMetricsF(LabelFont(c.style)));
        const AxisMap map{layout.firstDay, layout.lastDay, static_cast<double>(layout.plotLeft),
                          static_cast<double>(layout.plotRight)};
        EXPECT_EQ(LabelsAlong(
                      [&](QPainter& painter, TextDrawer& text) {
                          DrawBottomLabels(painter, text, layout.panels[0].plots[0], ticks, map,
                                           c.style);
                      },
                      c.style),
                  c.labels)
            << c.style.fontPixelSize << " px";
    }
}

// A sweep's parameter axis whose last label the picture's edge would cut, 16 pixels right of the
// plot: its ticks 0 to 100000 by 20000 are labelled but the last, rather than two alone.
TEST(SweepAxisLabels, LeaveOutAnEndLabelThePictureWouldCut) {
    const ChartStyle style;
    const SweepTexts texts{QStringLiteral("title"), QStringLiteral("x"), QStringLiteral("y")};
    const QSize size(640, 420);
    const SweepPlot layout =
        LayoutSweepPlot(size, texts, {0, 1e5}, {0, 10}, AxisFit::Tight, 0, style);
    EXPECT_EQ(LabelsAlong(
                  [&](QPainter& painter, TextDrawer& text) {
                      DrawBottomLabels(painter, text, layout.plot, layout.x,
                                       HorizontalAxisMap(layout.x, layout.plot), style);
                  },
                  style),
              (std::vector<std::string>{"0", "20000", "40000", "60000", "80000"}));
}

// The sweep charts' axes: a measure's (loose) or a parameter's (tight) values up the side and a
// parameter's along the bottom, in pictures from small to large.
TEST(SweepAxisLabels, AreEvenlySpacedAndFit) {
    const struct {
        ValueRange x;
        ValueRange y;
        AxisFit fit;
    } cases[] = {
        {{0, 1000}, {-5, 5}, AxisFit::Loose},
        {{150, 250}, {1e-7, 3e-7}, AxisFit::Loose},
        {{1, 100}, {0.70, 0.75}, AxisFit::Tight},
        {{12345, 12345.0001}, {1e9, 1.3e9}, AxisFit::Loose},
        {{-1e6, 1e6}, {0, 2500}, AxisFit::Tight},
    };
    const QSize sizes[] = {QSize(640, 420), QSize(300, 120), QSize(200, 90), QSize(1600, 1000)};
    const SweepTexts texts{QStringLiteral("title"), QStringLiteral("x"), QStringLiteral("y")};
    for (const ChartStyle& style : {ChartStyle{}, Crowded(1), Crowded(2)}) {
        for (const auto& c : cases) {
            for (const QSize size : sizes) {
                const SweepPlot layout = LayoutSweepPlot(size, texts, c.x, c.y, c.fit, 0, style);
                const std::string where =
                    std::to_string(c.y.min) + " to " + std::to_string(c.y.max) + " up, " +
                    std::to_string(c.x.min) + " to " + std::to_string(c.x.max) + " along, in " +
                    std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", " +
                    std::to_string(style.fontPixelSize) + " px, plot " +
                    std::to_string(layout.plot.height()) + " high";
                EXPECT_EQ(ValueAxisFaults(layout.y, layout.plot, layout.plot,
                                          SweepValueMap(layout.y, layout.plot), style),
                          "")
                    << where;
                EXPECT_EQ(BottomLabelFaults(layout.x, layout.plot,
                                            HorizontalAxisMap(layout.x, layout.plot), size.width(),
                                            false, style),
                          "")
                    << where;
            }
        }
    }
}

/// A chart of `panels` panels of `strips` strips each over days 0 to `lastDay`, each strip one
/// of the value cases, the next in turn.
TestChart ManyStrips(int panels, int strips, double lastDay) {
    TestChart test;
    std::size_t next = 0;
    for (int p = 0; p < panels; ++p) {
        test.AddPanel("Panel");
        for (int s = 0; s < strips; ++s) {
            const ValueCase& c = kValueCases[next++ % std::size(kValueCases)];
            test.AddStrip(c.name, "", kRed, Sampled(0, lastDay, lastDay / 400, [&](double d) {
                              return c.low + (c.high - c.low) * std::abs(std::sin(d / 3));
                          }));
        }
    }
    test.chart.firstDay = 0;
    test.chart.lastDay = lastDay;
    return test;
}

// Whole charts: four panels of three strips in 1024 x 768 (strips some 40 pixels high), three of
// four as the trends window shows them, at zoom 1 and 2 (strips shorter than a label), and many
// strips in a small picture: each strip's labels as a single axis's are, in the rows the layout
// gives them, and no axis label overlaps any other text the chart writes.
TEST(TrendChartLabels, EveryStripIsLabelledEvenly) {
    const struct {
        int panels;
        int strips;
        QSize size;
        double zoom;
        std::size_t leastLabels; // on every strip
    } cases[] = {
        // Strips of 45, 31, 80, 58 and 68 pixels, a label 12.3 high: two at least.
        {4, 3, QSize(1024, 768), 1, 2},
        {3, 4, QSize(720, 560), 1, 2},
        {2, 4, QSize(1024, 768), 1, 2},
        {1, 1, QSize(300, 120), 1, 2},
        {3, 4, QSize(1600, 1000), 1, 2},
        // Strips of 8 pixels: none.
        {3, 4, QSize(240, 180), 1, 0},
        // Zoomed, a label 24.6 high: strips of 22 pixels, each with half the gaps beside it
        // 26 high or more, have one; strips of 18 pixels some; strips of 65 and 38 two.
        {3, 4, QSize(720, 600), 2, 1},
        {3, 4, QSize(720, 560), 2, 0},
        {3, 4, QSize(1440, 1120), 2, 2},
        {4, 3, QSize(1024, 768), 1.5, 2},
    };
    for (const auto& c : cases) {
        const ChartStyle style = ZoomedChartStyle(ChartStyle{}, c.zoom);
        TestChart test = ManyStrips(c.panels, c.strips, 50);
        test.chart.markers = {{25, QStringLiteral("Wage, $/day → 250")}};
        const TrendLayout layout = LayoutTrendChart(c.size, test.chart, style);
        TrendColumns columns;
        ReduceTrend(test.chart, layout, style, columns);
        const std::string where = std::to_string(c.panels) + "x" + std::to_string(c.strips) +
                                  " in " + std::to_string(c.size.width()) + "x" +
                                  std::to_string(c.size.height()) + " at zoom " +
                                  std::to_string(c.zoom);
        std::size_t strip = 0;
        for (const TrendLayout::Panel& panel : layout.panels) {
            for (std::size_t s = 0; s < panel.plots.size(); ++s, ++strip) {
                const QRect& plot = panel.plots[s];
                const AxisTicks& ticks = columns.valueTicks[strip];
                EXPECT_EQ(ValueAxisFaults(ticks, plot, panel.labelBands[s],
                                          ValueAxisMap(ticks, plot), style, c.leastLabels),
                          "")
                    << where << ", strip " << strip;
            }
        }
        // The axes' labels (the numbers) against every text; legends crowding each other in
        // tiny strips are another matter.
        const std::vector<DrawnText> texts = RecordTexts(
            c.size, [&](QPainter& painter) { DrawTrendChart(painter, c.size, test.chart, style); });
        for (const DrawnText& label : texts) {
            bool number = false;
            label.text.toDouble(&number);
            if (!number) continue;
            for (const DrawnText& other : texts) {
                EXPECT_TRUE(&other == &label || !label.box.intersects(other.box))
                    << label.text.toStdString() << " / " << other.text.toStdString() << ", "
                    << where;
            }
        }
    }
}

/// Shows the points of `test`'s strips (one series each, no reference) from day `first` to
/// day `last`, as a live chart's view of them.
void Show(TestChart& test, double first, double last) {
    std::size_t k = 0;
    for (ChartPanel& panel : test.chart.panels) {
        for (ChartStrip& strip : panel.strips) {
            const SeriesPoints& data = test.data[k++];
            const auto begin = std::lower_bound(data.days.begin(), data.days.end(), first);
            const auto end = std::upper_bound(data.days.begin(), data.days.end(), last);
            const auto from = static_cast<std::size_t>(begin - data.days.begin());
            const auto count = static_cast<std::size_t>(end - begin);
            strip.series[0].points = SeriesView{std::span(data.days).subspan(from, count),
                                                std::span(data.values).subspan(from, count)};
        }
    }
    test.chart.firstDay = first;
    test.chart.lastDay = last;
}

// The live strips of the trends window, at its first size, its least and zoomed: while the view
// moves on, and after a row of marker labels has made the strips shorter, each strip's labels
// as a single axis's are.
TEST(TrendCanvasLabels, EveryLiveStripIsLabelledEvenly) {
    const struct {
        QSize size;
        double zoom;
        int panels = 3;
        int strips = 4;
    } cases[] = {
        {QSize(720, 560), 1},
        {QSize(240, 180), 1},
        {QSize(1440, 1120), 2},
        {QSize(720, 560), 2},
        {QSize(300, 120), 1},
        // One strip of 0 to 100 by 20, all labelled, that the row of marker labels leaves too
        // short for them all.
        {QSize(400, 140), 1, 1, 1},
    };
    for (const auto& c : cases) {
        const ChartStyle style = ZoomedChartStyle(ChartStyle{}, c.zoom);
        TestChart test = ManyStrips(c.panels, c.strips, 100);
        TrendCanvas canvas(c.size, style);
        const auto check = [&](const char* when) {
            const std::vector<AxisTicks> ticks = canvas.valueTicks();
            std::size_t strip = 0;
            for (const TrendLayout::Panel& panel : canvas.layout().panels) {
                for (std::size_t s = 0; s < panel.plots.size(); ++s, ++strip) {
                    const QRect& plot = panel.plots[s];
                    EXPECT_EQ(ValueAxisFaults(ticks[strip], plot, panel.labelBands[s],
                                              ValueAxisMap(ticks[strip], plot), style),
                              "")
                        << when << ", " << c.size.width() << "x" << c.size.height() << ", strip "
                        << strip;
                }
            }
        };
        for (double last = 20; last <= 60; last += 0.5) {
            Show(test, last - 20, last);
            canvas.Draw(test.chart);
            check("moving");
        }
        test.chart.markers = {{55, QStringLiteral("Wage, $/day → 250")}};
        canvas.Draw(test.chart);
        check("marked");
    }
}

} // namespace
} // namespace mirl
