#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "mirl/chart/chart_style.hpp"
#include "mirl_sim_process.hpp"
#include "process_runner.hpp"
#include "temporary_directory.hpp"

namespace mirl {
namespace {

using test::ExpectCleanFailure;
using test::ProcessResult;
using test::ReadFile;
using test::Sim;
using test::TemporaryDirectory;
using test::WriteFile;

/// What a test looks for in an SVG chart.
struct SvgChart {
    bool wellFormed = false;
    std::vector<std::string> texts;       ///< every text, in the order drawn
    std::vector<std::string> markerTexts; ///< the texts in the markers' colour
    std::vector<std::string> legends;     ///< the other texts with a comma or a bracket
    std::vector<double> markerXs;         ///< x of each upright line in the markers' colour
};

/// Reads the chart as QSvgGenerator writes it: each group (g) sets the pen of the lines and
/// texts inside it.
SvgChart ReadSvg(const std::string& bytes) {
    const QString marker = ChartStyle().marker.name();
    SvgChart chart;
    QXmlStreamReader xml(QByteArray::fromStdString(bytes));
    std::vector<QString> strokes{QString()};
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("g"))
            strokes.pop_back();
        if (token != QXmlStreamReader::StartElement) continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("g")) {
            strokes.push_back(attributes.hasAttribute(QLatin1String("stroke"))
                                  ? attributes.value(QLatin1String("stroke")).toString()
                                  : strokes.back());
        } else if (xml.name() == QLatin1String("text")) {
            const bool markerColour = attributes.value(QLatin1String("fill")) == marker;
            const std::string text = xml.readElementText().toStdString();
            chart.texts.push_back(text);
            if (markerColour) {
                chart.markerTexts.push_back(text);
            } else if (text.find(", ") != std::string::npos ||
                       text.find(" (") != std::string::npos) {
                chart.legends.push_back(text);
            }
        } else if (xml.name() == QLatin1String("polyline") && strokes.back() == marker) {
            const QStringList points = attributes.value(QLatin1String("points"))
                                           .toString()
                                           .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (points.size() == 2 && points[0].section(QLatin1Char(','), 0, 0) ==
                                          points[1].section(QLatin1Char(','), 0, 0))
                chart.markerXs.push_back(points[0].section(QLatin1Char(','), 0, 0).toDouble());
        }
    }
    chart.wellFormed = !xml.hasError();
    return chart;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

/// Runs mirl-sim expecting success, and returns the SVG chart it drew.
SvgChart PlotSvg(std::vector<std::string> arguments) {
    TemporaryDirectory directory;
    const std::string target = directory.File("chart.svg");
    arguments.insert(arguments.end(), {"--plot", target});
    const ProcessResult result = Sim(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const SvgChart chart = ReadSvg(ReadFile(target));
    EXPECT_TRUE(chart.wellFormed);
    return chart;
}

const std::vector<std::string> kSectorTitles{"Plant", "Wage-income consumer",
                                             "Capital-income consumer", "Clock"};

// By default: the twelve gauged variables, in the dashboard's three panels.
TEST(MirlSimPlotTest, ShowsTheGaugedVariablesInThreePanelsByDefault) {
    const SvgChart chart = PlotSvg({"--ticks", "2000"});
    // The gauges' captions, the variables' units, the model's symbols.
    EXPECT_EQ(chart.legends,
              (std::vector<std::string>{
                  "Inventory, Goods (Vm)", "Reserve, $ (Rm)", "Inv Fund, $ (Fm)",
                  "Price, $/Goods (P)", "Income, $/day (Ym)", "Inventory, Goods (Vw)",
                  "Reserve, $ (Rw)", "Time worked, day/day (Hw)", "Income, $/day (Yw)",
                  "Inventory, Goods (Vk)", "Reserve, $ (Rk)", "Income, $/day (Yk)"}));
    for (std::size_t i = 0; i < kSectorTitles.size(); ++i)
        EXPECT_EQ(Has(chart.texts, kSectorTitles[i]), i < 3) << kSectorTitles[i];
    EXPECT_TRUE(chart.markerXs.empty());
}

TEST(MirlSimPlotTest, PlotVarsChoosesTheStrips) {
    const struct {
        std::vector<std::string> variables;
        std::vector<std::string> legends;
        std::vector<std::string> panels;
    } cases[] = {
        {{"Yk", "errVm", "days", "w"},
         {"errVm, Goods", "w, $/day", "Income, $/day (Yk)", "days, days"},
         {"Plant", "Capital-income consumer", "Clock"}},
        {{"Hw"}, {"Time worked, day/day (Hw)"}, {"Wage-income consumer"}},
    };
    for (const auto& c : cases) {
        std::string list;
        for (const std::string& variable : c.variables)
            list += (list.empty() ? "" : ",") + variable;
        SCOPED_TRACE(list);
        const SvgChart chart = PlotSvg({"--ticks", "500", "--plot-vars", list});
        EXPECT_EQ(chart.legends, c.legends);
        for (const std::string& title : kSectorTitles) {
            EXPECT_EQ(Has(chart.texts, title), Has(c.panels, title)) << title;
        }
    }
}

// A scenario's change and the options' changes are marked on the days they are made, changes at
// one tick by one marker, in every plot, in the SVG and in the PNG alike.
TEST(MirlSimPlotTest, MarksTheChangesWhereTheyAre) {
    // The example changes SrefRw before tick 5001 of 25000: day 5.
    const std::vector<std::string> arguments{
        "--scenario", std::string(MIRL_EXAMPLES_DIR) + "/wage-shock.toml",
        "--change",   "5001:SrefVm=700",
        "--change",   "10001:Sw=300",
        "--change",   "20001:SgainRm=20"};
    const SvgChart svg = PlotSvg(arguments);
    EXPECT_EQ(svg.markerTexts,
              (std::vector<std::string>{
                  "Reserve Control Ref (SrefRw) \u2192 2000; Inventory Control Ref \u2192 700",
                  "Wage, $/day \u2192 300", "Reserve Control Gain (SgainRm) \u2192 20"}));

    std::map<double, int> linesAt;
    for (const double x : svg.markerXs)
        ++linesAt[x];
    ASSERT_EQ(linesAt.size(), 3u);
    for (const auto& [x, lines] : linesAt)
        EXPECT_EQ(lines, 12) << "plots marked at x " << x;
    // Days 5, 10 and 20 on one linear axis.
    std::vector<double> xs;
    for (const auto& [x, lines] : linesAt)
        xs.push_back(x);
    EXPECT_NEAR(xs[2] - xs[0], 3 * (xs[1] - xs[0]), 1.0);

    // The PNG of the same run has its dashed lines in the same pixel columns.
    TemporaryDirectory directory;
    const std::string target = directory.File("chart.PNG");
    std::vector<std::string> pngArguments = arguments;
    pngArguments.insert(pngArguments.end(), {"--plot", target});
    const ProcessResult result = Sim(pngArguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    QImage png;
    ASSERT_TRUE(png.load(QString::fromStdString(target), "PNG"));
    ASSERT_EQ(png.size(), QSize(1024, 768));
    const QRgb marker = ChartStyle().marker.rgb();
    std::vector<int> markedColumns;
    for (int x = 0; x < png.width(); ++x) {
        int pixels = 0;
        for (int y = 0; y < png.height(); ++y)
            pixels += png.pixel(x, y) == marker ? 1 : 0;
        if (pixels > 200) markedColumns.push_back(x);
    }
    std::vector<int> expected;
    for (const double x : xs)
        expected.push_back(static_cast<int>(std::floor(x)));
    EXPECT_EQ(markedColumns, expected);
}

// A bad --plot or --plot-vars fails before anything is written, as any bad option does.
TEST(MirlSimPlotTest, BadPlotOptionsFailBeforeTouchingAnyFile) {
    TemporaryDirectory directory;
    const std::string csv = directory.File("keep.csv");
    const std::string svg = directory.File("keep.svg");
    WriteFile(csv, "precious csv\n");
    WriteFile(svg, "precious svg\n");
    const struct {
        std::vector<std::string> arguments;
        std::string fragment;
    } cases[] = {
        {{"--plot", directory.File("chart.jpg")}, "invalid picture name '"},
        {{"--plot", directory.File("svg")}, "expected a name ending in .svg or .png"},
        {{"--plot", svg, "--plot-vars", "Vm,Foo"}, "unknown variable 'Foo' in --plot-vars Vm,Foo"},
        {{"--plot", svg, "--plot-vars", "P,Vm,P"}, "variable 'P' listed twice"},
        {{"--plot", svg, "--plot-vars", ""}, "empty variable name in --plot-vars"},
        {{"--plot", svg, "--size", "1024x0"}, "invalid size '1024x0'"},
        {{"--plot-vars", "Vm", "--output", csv}, "--plot-vars chooses what --plot shows"},
        {{"--plot", svg, "--output", svg}, "--output and --plot name the same file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--ticks", "10"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.fragment);
        ExpectCleanFailure(Sim(arguments), c.fragment);
        EXPECT_EQ(ReadFile(csv), "precious csv\n");
        EXPECT_EQ(ReadFile(svg), "precious svg\n");
        EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"keep.csv", "keep.svg"}));
    }
}

TEST(MirlSimPlotTest, WritesTheChartBesideTheCsvAndTheDashboard) {
    TemporaryDirectory directory;
    const std::string csv = directory.File("out.csv");
    const std::string png = directory.File("dashboard.png");
    const std::string svg = directory.File("trends.Svg");
    WriteFile(svg, "old svg\n");
    const ProcessResult result =
        Sim({"--ticks", "100", "--vars", "Vm", "--output", csv, "--png", png, "--plot", svg});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(csv).substr(0, 13), "tick,days,Vm\n");
    EXPECT_EQ(ReadFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(ReadSvg(ReadFile(svg)).wellFormed);
    EXPECT_EQ(directory.Entries(),
              (std::vector<std::string>{"dashboard.png", "out.csv", "trends.Svg"}));
}

// The chart's place turns into a folder while the run goes on: the chart cannot be put in
// place, and then neither the CSV nor the dashboard's picture are.
TEST(MirlSimPlotTest, ThreeOutputsReplaceTheirFilesAllOrNone) {
    TemporaryDirectory directory;
    const std::string csv = directory.File("out.csv");
    const std::string png = directory.File("out.png");
    const std::string svg = directory.File("out.svg");
    WriteFile(csv, "old csv\n");
    WriteFile(png, "old png\n");
    WriteFile(svg, "old svg\n");
    const auto run = test::StartProcess(
        MIRL_SIM_PATH, {"--ticks", "20000000", "--output", csv, "--png", png, "--plot", svg});
    // All three outputs are open: the run has begun, and its commit is seconds away.
    ASSERT_TRUE(
        test::WaitFor([&] { return test::OpenFilesIn(run->pid(), directory.path()) == 3; }));
    std::filesystem::remove(svg);
    std::filesystem::create_directory(svg);
    const ProcessResult result = run->Wait();
    ASSERT_EQ(result.exitCode, 2) << "the run ended before the chart's place changed";
    EXPECT_EQ(result.err, "mirl-sim: cannot write '" + svg + "': Is a directory\n");
    EXPECT_EQ(ReadFile(csv), "old csv\n");
    EXPECT_EQ(ReadFile(png), "old png\n");
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"out.csv", "out.png", "out.svg"}));
}

// The chart is reduced as the run goes: a run a hundred times longer needs no more memory.
TEST(MirlSimPlotTest, MemoryDoesNotGrowWithTheTicks) {
    TemporaryDirectory directory;
    const std::string target = directory.File("chart.png");
    const ProcessResult shortRun = Sim({"--ticks", "100000", "--plot", target});
    const ProcessResult longRun = Sim({"--ticks", "10000000", "--plot", target});
    ASSERT_EQ(shortRun.exitCode, 0) << shortRun.err;
    ASSERT_EQ(longRun.exitCode, 0) << longRun.err;
    ASSERT_GT(shortRun.peakKilobytes, 0);
    // Ten million ticks kept whole would take 12 variables x 8 bytes x 1e7 = 960 MB.
    EXPECT_LT(longRun.peakKilobytes, shortRun.peakKilobytes + 2048)
        << shortRun.peakKilobytes << " kB for 1e5 ticks";
}

} // namespace
} // namespace mirl
