#include "mirl/chart/trend_chart.hpp"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "chart_pictures.hpp"
#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/chart_output.hpp"
#include "mirl/chart/trend_canvas.hpp"
#include "mirl/chart/trend_drawing.hpp"
#include "text_recording.hpp"

namespace mirl {
namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);
const QColor kYellow(255, 255, 0);
const QSize kSize(640, 480);

/// Two panels over days 0 to 50: a rising line, a wave, a light triangle wave and a step with
/// its reference; markers on days 12.5 and 37.
TestChart MakeChart() {
    TestChart test;
    test.AddPanel("Plant");
    test.AddStrip("Vm", "Goods", kRed, Sampled(0, 50, 0.05, [](double d) { return 20 * d; }));
    test.AddStrip("P", "$/Goods", kBlue,
                  Sampled(0, 50, 0.05, [](double d) { return 10 + 3 * std::sin(d / 3); }));
    test.AddPanel("Wage-income consumer");
    test.AddStrip("Yw", "$/day", kYellow, Sampled(0, 50, 0.05, [](double d) {
                      return 300 + 100 * std::abs(std::fmod(d, 10) - 5);
                  }));
    SeriesPoints reference;
    reference.Append(0, 500);
    reference.Append(50, 500);
    test.AddStrip("Rw", "$", kGreen,
                  Sampled(0, 50, 0.05, [](double d) { return d < 25 ? 400.0 : 700.0; }), reference);
    test.chart.firstDay = 0;
    test.chart.lastDay = 50;
    test.chart.markers = {{12.5, QStringLiteral("SrefVm")}, {37, QStringLiteral("Sw")}};
    return test;
}

ChartStyle Crisp() {
    ChartStyle style;
    style.antialias = false;
    return style;
}

QImage DrawnImage(const TrendChart& chart, const ChartStyle& style, QSize size = kSize) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawTrendChart(painter, size, chart, style);
    return image;
}

QImage RenderedSvg(const QByteArray& svg) {
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    renderer.render(&painter);
    return image;
}

std::vector<QRect> Plots(const TrendLayout& layout) {
    std::vector<QRect> plots;
    for (const TrendLayout::Panel& panel : layout.panels)
        plots.insert(plots.end(), panel.plots.begin(), panel.plots.end());
    return plots;
}

TEST(TrendChart, SvgIsWellFormedWithALinePerSeries) {
    const TestChart test = MakeChart();
    const QByteArray svg = RenderSvg(
        kSize, [&](QPainter& painter, QSize size) { DrawTrendChart(painter, size, test.chart); },
        QStringLiteral("Mirl trends"));
    ASSERT_FALSE(svg.isEmpty());

    QXmlStreamReader xml(svg);
    int polylines = 0;
    bool titled = false;
    QString root;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (root.isEmpty()) root = xml.name().toString();
        if (xml.name() == QLatin1String("polyline")) ++polylines;
        if (xml.name() == QLatin1String("title"))
            titled = xml.readElementText() == QLatin1String("Mirl trends");
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line "
                                 << xml.lineNumber();
    EXPECT_EQ(root, QLatin1String("svg"));
    EXPECT_TRUE(titled);
    // Four series, one reference, four outlines of the light series.
    EXPECT_GE(polylines, 9);
}

// The SVG, drawn back, has every series where the PNG has it: in each plot, the coloured pixels
// stand in the same columns at the same mean row. (The SVG renderer smooths its lines, so both
// pictures are drawn smoothed.)
TEST(TrendChart, SvgDrawsTheSameLinesAsThePng) {
    const TestChart test = MakeChart();
    const auto draw = [&](QPainter& painter, QSize size) {
        DrawTrendChart(painter, size, test.chart);
    };
    QImage png;
    ASSERT_TRUE(png.loadFromData(RenderPng(kSize, draw), "PNG"));
    ASSERT_EQ(png.size(), kSize);
    const QImage svg = RenderedSvg(RenderSvg(kSize, draw, QStringLiteral("Mirl trends")));

    const std::vector<QRect> plots = Plots(LayoutTrendChart(kSize, test.chart));
    ASSERT_EQ(plots.size(), 4u);
    for (std::size_t i = 0; i < plots.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "strip " << i);
        const auto inPng = Profile(png, plots[i], Colourful());
        const auto inSvg = Profile(svg, plots[i], Colourful());
        EXPECT_GT(std::count_if(inPng.begin(), inPng.end(), [](auto y) { return y.has_value(); }),
                  plots[i].width() * 9 / 10);
        const ProfileMatch match = CompareProfiles(inPng, inSvg, 1.5);
        EXPECT_GT(match.shared, 0.95);
        EXPECT_GT(match.close, 0.95);
    }
}

// Without smoothing, each series is drawn in exactly its colour.
TEST(TrendChart, DrawsEachSeriesInItsColour) {
    const TestChart test = MakeChart();
    const ChartStyle style = Crisp();
    const QImage image = DrawnImage(test.chart, style);
    const std::vector<QRect> plots = Plots(LayoutTrendChart(kSize, test.chart, style));
    const QColor colours[] = {kRed, kBlue, kYellow, kGreen};
    for (std::size_t i = 0; i < plots.size(); ++i) {
        const auto columns = ColumnsWith(image, plots[i], Exactly(colours[i]));
        EXPECT_GT(static_cast<int>(columns.size()), plots[i].width() * 9 / 10) << "strip " << i;
    }
}

// Each marker's dashed line stands in the pixel column of its day in every plot, in the PNG and
// in the SVG drawn back, and its label is centred over it.
TEST(TrendChart, MarksTheDaysWhereTheyAre) {
    const TestChart test = MakeChart();
    const ChartStyle style = Crisp();
    const auto draw = [&](QPainter& painter, QSize size) {
        DrawTrendChart(painter, size, test.chart, style);
    };
    const TrendLayout layout = LayoutTrendChart(kSize, test.chart, style);
    const std::vector<int> expected{static_cast<int>(std::floor(layout.DayX(12.5))),
                                    static_cast<int>(std::floor(layout.DayX(37)))};
    const QImage png = DrawnImage(test.chart, style);
    const QImage svg = RenderedSvg(RenderSvg(kSize, draw, QStringLiteral("Mirl trends")));
    for (const QImage* image : {&png, &svg}) {
        for (const QRect& plot : Plots(layout))
            EXPECT_EQ(ColumnsWith(*image, plot, Exactly(style.marker)), expected);
    }

    ASSERT_FALSE(layout.markerLabels.isEmpty());
    const std::vector<int> inked = ColumnsWith(png, layout.markerLabels, Dark());
    ASSERT_FALSE(inked.empty());
    const auto near = [&](double x) {
        return std::count_if(inked.begin(), inked.end(),
                             [&](int column) { return std::abs(column - x) < 30; });
    };
    EXPECT_EQ(near(layout.DayX(12.5)) + near(layout.DayX(37)),
              static_cast<std::ptrdiff_t>(inked.size()));
    EXPECT_GT(near(layout.DayX(12.5)), 0);
    EXPECT_GT(near(layout.DayX(37)), 0);
}

// A light colour is outlined in a darker one; a dark colour is not.
TEST(TrendChart, OutlinesLightColours) {
    const TestChart test = MakeChart();
    const ChartStyle style = Crisp();
    const QImage image = DrawnImage(test.chart, style);
    const std::vector<QRect> plots = Plots(LayoutTrendChart(kSize, test.chart, style));
    EXPECT_GT(Count(image, plots[2], Exactly(OutlineColour(kYellow))),
              Count(image, plots[2], Exactly(kYellow)));
    EXPECT_EQ(Count(image, plots[0], Exactly(OutlineColour(kRed))), 0);
}

// The reference of the step is a dashed line at its level, 500, across the plot.
TEST(TrendChart, DrawsTheReferenceDashed) {
    const TestChart test = MakeChart();
    const ChartStyle style = Crisp();
    const QImage image = DrawnImage(test.chart, style);
    const QRect plot = Plots(LayoutTrendChart(kSize, test.chart, style))[3];
    int dashes = 0;
    int gaps = 0;
    // The rows where the reference stands: those where green covers many columns.
    std::vector<int> perRow(static_cast<std::size_t>(plot.height()));
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x)
            perRow[static_cast<std::size_t>(y - plot.top())] += image.pixel(x, y) == kGreen.rgb();
    }
    const auto row = std::max_element(perRow.begin(), perRow.end());
    const int y = plot.top() + static_cast<int>(row - perRow.begin());
    for (int x = plot.left() + 1; x <= plot.right(); ++x) {
        const bool on = image.pixel(x, y) == kGreen.rgb();
        const bool before = image.pixel(x - 1, y) == kGreen.rgb();
        dashes += on && !before ? 1 : 0;
        gaps += !on && before ? 1 : 0;
    }
    EXPECT_GT(dashes, 20);
    EXPECT_GT(gaps, 20);
}

// Charts whose days or values are not finite or have no width: drawn whole, in one go and live,
// each day label and value label a finite number, and the time axis says when the days are not
// finite. Run under the sanitizers, a NaN turned into an integer or a division by zero on the
// way stops the test.
TEST(TrendChart, DrawsWhatIsFiniteAndSaysWhatIsNot) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* name;
        double firstDay;
        double lastDay;
        std::vector<double> days;
        std::vector<double> values;
        bool daysFinite;
    };
    const Case cases[] = {
        {"infiniteDays", 0, kInf, {0, kInf, kInf}, {1, 2, 3}, false},
        {"nanDays", kNaN, kNaN, {kNaN, kNaN}, {1, 2}, false},
        {"oneDay", 5, 5, {5, 5}, {1, 2}, true},
        {"reversedDays", 10, 0, {0, 10}, {1, 2}, true},
        {"denormalValues", 0, 10, {0, 5, 10}, {kDenormal, kDenormal, 0}, true},
        {"hugeValues", 0, 10, {0, 5, 10}, {-1.7e308, 1.7e308, 1e308}, true},
        {"valuesNotFinite", 0, 10, {0, 5, 10}, {kNaN, kInf, -kInf}, true},
        {"hugeDays", 0, 1e308, {0, 1e307, 1e308}, {1, 2, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChart test;
        test.AddPanel("Plant");
        SeriesPoints points;
        for (std::size_t i = 0; i < c.days.size(); ++i)
            points.Append(c.days[i], c.values[i]);
        test.AddStrip("Vm", "Goods", kRed, points);
        test.chart.firstDay = c.firstDay;
        test.chart.lastDay = c.lastDay;
        test.chart.markers = {{c.lastDay, QStringLiteral("Sw")}};

        const std::vector<DrawnText> texts = RecordTexts(
            kSize, [&](QPainter& painter) { DrawTrendChart(painter, kSize, test.chart); });
        int notFinite = 0;
        for (const DrawnText& text : texts) {
            if (text.text.startsWith(QStringLiteral("days"))) {
                notFinite += text.text.contains(NotFiniteNote()) ? 1 : 0;
                continue;
            }
            if (text.text == QLatin1String("Plant") || text.text == QLatin1String("Vm, Goods") ||
                text.text == QLatin1String("Sw"))
                continue;
            bool number = false;
            const double value = text.text.toDouble(&number);
            EXPECT_TRUE(number && std::isfinite(value)) << text.text.toStdString();
        }
        EXPECT_EQ(notFinite, c.daysFinite ? 0 : 1);

        (void)DrawnImage(test.chart, ChartStyle{});
        TrendCanvas canvas(kSize);
        canvas.Draw(test.chart);
        const AxisMap& map = canvas.timeMap();
        EXPECT_LT(map.low, map.high);
        EXPECT_TRUE(std::isfinite(map.low) && std::isfinite(map.high));
    }
}

// A legend names a series plainly, with its unit and its symbol beside, and leaves out what the
// series lacks.
TEST(LegendText, NamesThePlainNameTheUnitAndTheSymbol) {
    const struct {
        const char* name;
        const char* unit;
        const char* caption;
        const char* legend;
    } cases[] = {
        {"Vm", "Goods", "Inventory", "Inventory, Goods (Vm)"},
        {"Hw", "day/day", "Time worked", "Time worked, day/day (Hw)"},
        {"errVm", "Goods", "", "errVm, Goods"},
        {"YkRatio", "", "", "YkRatio"},
        {"ctrlRm", "", "Reserve signal", "Reserve signal (ctrlRm)"},
        {"days", "days", "days", "days, days"},
    };
    for (const auto& c : cases) {
        ChartSeries series;
        series.name = QString::fromUtf8(c.name);
        series.unit = QString::fromUtf8(c.unit);
        series.caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(LegendText(series).toStdString(), c.legend);
    }
}

// Over ranges and picture sizes where round ticks crowd their labels (a strip a few labels high,
// end labels pulled in towards their neighbours, markers a day apart), no two texts the chart
// writes overlap, and every marker's line is drawn whether its label found room or not.
TEST(TrendChart, LabelsNeverCollide) {
    struct Case {
        const char* name;
        double low;
        double high;
        double lastDay;
    };
    const Case cases[] = {
        {"hoursPerDay", 0.70, 0.75, 200}, {"reserve", 0, 1100, 200}, {"price", 9, 31, 288},
        {"acrossZero", -2500, 4200, 50},  {"tiny", 1e-7, 3e-7, 10},  {"huge", 1e9, 1.3e9, 1e6},
        {"settled", 494.4, 494.4, 200},
    };
    const QSize sizes[] = {QSize(1024, 768), QSize(640, 480), QSize(300, 200), QSize(1024, 300)};
    for (const Case& c : cases) {
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << c.name << " in " << size.width() << "x" << size.height());
            TestChart test;
            test.AddPanel("Plant");
            for (const char* name : {"Vm", "Rm", "Fm", "P", "Ym"}) {
                test.AddStrip(name, "Goods", kRed,
                              Sampled(0, c.lastDay, c.lastDay / 500, [&](double d) {
                                  return c.low + (c.high - c.low) * std::abs(std::sin(d));
                              }));
            }
            test.chart.firstDay = 0;
            test.chart.lastDay = c.lastDay;
            const char* controls[] = {"Sw", "SgainRw", "SrefVm", "SUw", "SEp", "SgainVm"};
            for (int m = 0; m < 6; ++m) {
                test.chart.markers.push_back(
                    {c.lastDay * (0.5 + 0.002 * m), QString::fromUtf8(controls[m])});
            }
            const std::vector<DrawnText> texts = RecordTexts(
                size, [&](QPainter& painter) { DrawTrendChart(painter, size, test.chart); });
            EXPECT_TRUE(Overlaps(texts).isEmpty()) << Overlaps(texts).toStdString();

            // The marker lines: one per marker, in every plot, labelled or not.
            const ChartStyle style = Crisp();
            const TrendLayout layout = LayoutTrendChart(size, test.chart, style);
            const QImage image = DrawnImage(test.chart, style, size);
            const QRect plot = Plots(layout)[0];
            std::vector<int> columns;
            for (const DayMarker& marker : test.chart.markers)
                columns.push_back(static_cast<int>(std::floor(layout.DayX(marker.day))));
            columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
            EXPECT_EQ(ColumnsWith(image, plot, Exactly(style.marker)), columns);
        }
    }
}

// A legend longer than the room right of the plots (a chart as narrow as a phone) goes on in
// lines of its own, broken between words, and no text runs past the picture's margin: whole and
// within the picture, in a one-off drawing and in a live one alike.
TEST(TrendChart, ALegendTooLongForItsRoomGoesOnInLinesNeverCut) {
    TestChart test;
    test.AddPanel("Wage-income consumer");
    const struct {
        const char* name;
        const char* unit;
        const char* caption;
    } strips[] = {{"Vw", "Goods", "Inventory"},
                  {"Rw", "$", "Reserve"},
                  {"Hw", "day/day", "Time worked"},
                  {"Yw", "$/day", "Income"}};
    for (const auto& strip : strips) {
        test.AddStrip(strip.name, strip.unit, kBlue,
                      Sampled(0, 25, 0.05, [](double d) { return 100 + std::sin(d); }));
        test.chart.panels.back().strips.back().series.back().caption =
            QString::fromUtf8(strip.caption);
    }
    test.chart.firstDay = 0;
    test.chart.lastDay = 25;
    const ChartStyle style;
    for (const QSize size : {QSize(380, 272), QSize(300, 272), QSize(1024, 768)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const std::vector<DrawnText> texts = RecordTexts(
            size, [&](QPainter& painter) { DrawTrendChart(painter, size, test.chart); });
        EXPECT_TRUE(Overlaps(texts).isEmpty()) << Overlaps(texts).toStdString();
        for (const DrawnText& drawn : texts) {
            EXPECT_LE(drawn.box.right(), size.width() - style.margin + 0.5)
                << drawn.text.toStdString();
        }
        // Each legend whole, its lines one after the other.
        for (const auto& strip : strips) {
            const QString legend = QString::fromUtf8(strip.caption) + QStringLiteral(", ") +
                                   QString::fromUtf8(strip.unit) + QStringLiteral(" (") +
                                   QString::fromUtf8(strip.name) + QLatin1Char(')');
            QString joined;
            for (const DrawnText& drawn : texts) {
                if (legend.startsWith(joined + drawn.text) ||
                    legend.startsWith(joined + QLatin1Char(' ') + drawn.text)) {
                    joined += (joined.isEmpty() ? QString() : QStringLiteral(" ")) + drawn.text;
                }
            }
            EXPECT_EQ(joined.toStdString(), legend.toStdString());
        }
        // The live canvas writes its frame with the same drawing: nothing dark at its margin.
        TrendCanvas canvas(size);
        canvas.Draw(test.chart);
        const QRect margin(size.width() - style.margin, 0, style.margin, size.height());
        EXPECT_EQ(Count(canvas.image(), margin, Dark()), 0);
    }
}

TEST(TrendChart, OutputOfNothingIsEmpty) {
    const auto draw = [](QPainter&, QSize) {};
    EXPECT_TRUE(RenderPng(QSize(0, 10), draw).isEmpty());
    EXPECT_TRUE(RenderSvg(QSize(10, 0), draw, QString()).isEmpty());
}

} // namespace
} // namespace mirl
