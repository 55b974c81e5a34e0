#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/chart_output.hpp"
#include "mirl/chart/heat_map.hpp"
#include "mirl/chart/xy_chart.hpp"

namespace mirl {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const QSize kSize(640, 420);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

ChartStyle Crisp() {
    ChartStyle style;
    style.antialias = false;
    return style;
}

QImage Drawn(const std::function<void(QPainter&, QSize)>& draw) {
    QImage image(kSize, QImage::Format_RGB32);
    QPainter painter(&image);
    draw(painter, kSize);
    return image;
}

/// Pixel coordinates of (x, y) on a sweep chart's plot.
QPoint Place(const SweepPlot& layout, double x, double y) {
    const AxisMap xMap = HorizontalAxisMap(layout.x, layout.plot);
    const AxisMap yMap{layout.y.low, layout.y.high,
                       static_cast<double>(layout.plot.top() + layout.plot.height()),
                       static_cast<double>(layout.plot.top())};
    return QPoint(static_cast<int>(std::floor(xMap(x))), static_cast<int>(std::floor(yMap(y))));
}

XyChart TwoLines() {
    XyChart chart;
    chart.texts = {QStringLiteral("YkRatio against Sw"), QStringLiteral("Sw"),
                   QStringLiteral("YkRatio")};
    XyLine low{QStringLiteral("SgainVm = 1"), kRed, {}, {}};
    XyLine high{QStringLiteral("SgainVm = 2"), kBlue, {}, {}};
    for (int i = 0; i <= 10; ++i) {
        low.x.push_back(i);
        low.y.push_back(i);
        high.x.push_back(i);
        high.y.push_back(i == 5 ? kNaN : 2 * i + 3);
    }
    chart.lines = {low, high};
    return chart;
}

// Each point of each line is a dot of its colour where the axes put it; the axes cover the
// data and end on round values.
TEST(XyChart, PutsEveryPointWhereTheAxesSay) {
    const XyChart chart = TwoLines();
    const ChartStyle style = Crisp();
    const QImage image =
        Drawn([&](QPainter& painter, QSize size) { DrawXyChart(painter, size, chart, style); });
    const SweepPlot layout = LayoutXyChart(kSize, chart, style);
    EXPECT_EQ(layout.x.low, 0);
    EXPECT_EQ(layout.x.high, 10);
    EXPECT_LE(layout.y.low, 0);
    EXPECT_GE(layout.y.high, 23);
    for (const XyLine& line : chart.lines) {
        for (std::size_t i = 0; i < line.x.size(); ++i) {
            if (std::isnan(line.y[i])) continue;
            const QPoint at = Place(layout, line.x[i], line.y[i]);
            EXPECT_EQ(image.pixel(at), line.colour.rgb())
                << line.name.toStdString() << " at x = " << line.x[i];
        }
    }
}

// A point without a result breaks its line: nothing of the line's colour between its
// neighbours, while the rest of the line runs on.
TEST(XyChart, BreaksALineWhereAResultIsMissing) {
    const XyChart chart = TwoLines();
    const ChartStyle style = Crisp();
    const QImage image =
        Drawn([&](QPainter& painter, QSize size) { DrawXyChart(painter, size, chart, style); });
    const SweepPlot layout = LayoutXyChart(kSize, chart, style);
    const auto blueInColumn = [&](double x) {
        const int column = Place(layout, x, 0).x();
        for (int y = layout.plot.top(); y <= layout.plot.bottom(); ++y) {
            if (image.pixel(column, y) == kBlue.rgb()) return true;
        }
        return false;
    };
    EXPECT_FALSE(blueInColumn(4.5));
    EXPECT_FALSE(blueInColumn(5.5));
    EXPECT_TRUE(blueInColumn(2.5));
    EXPECT_TRUE(blueInColumn(7.5));
}

// The plot lies inside the picture, right of the value labels, above the axis's labels, and
// leaves the legend or colour bar its width on the right, whatever the picture's size.
TEST(SweepFrame, ThePlotLeavesRoomForTheLabelsAndWhatStandsBesideIt) {
    struct Case {
        QSize size;
        int rightWidth;
    };
    const ChartStyle style = Crisp();
    const SweepTexts texts{QStringLiteral("title"), QStringLiteral("x"), QStringLiteral("y")};
    for (const Case& c : {Case{{640, 420}, 0}, Case{{640, 420}, 120}, Case{{800, 600}, 260},
                          Case{{2000, 300}, 500}}) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) + ", " +
                     std::to_string(c.rightWidth) + " on the right");
        const SweepPlot layout =
            LayoutSweepPlot(c.size, texts, {0, 1000}, {-5, 5}, AxisFit::Loose, c.rightWidth, style);
        const QRect& plot = layout.plot;
        EXPECT_GT(plot.left(), style.margin);
        EXPECT_GT(plot.top(), style.margin);
        EXPECT_LT(plot.right(), c.size.width() - style.margin - c.rightWidth);
        EXPECT_LT(plot.bottom(), c.size.height() - style.margin);
        // The plot takes most of the room left: nothing but labels and gaps around it.
        EXPECT_GT(plot.width(), (c.size.width() - c.rightWidth) / 2);
        EXPECT_GT(plot.height(), c.size.height() / 2);
    }
    // On an XY chart the legend stands right of the plot.
    const XyChart chart = TwoLines();
    const QImage image =
        Drawn([&](QPainter& painter, QSize size) { DrawXyChart(painter, size, chart, style); });
    const SweepPlot layout = LayoutXyChart(kSize, chart, style);
    for (int x = layout.plot.right() + 2; x < kSize.width(); ++x) {
        for (int y = layout.plot.top(); y <= layout.plot.bottom(); ++y) {
            if (image.pixel(x, y) == kRed.rgb()) return; // the legend's first swatch
        }
    }
    ADD_FAILURE() << "no legend right of the plot";
}

// A line with no more points than the plot has columns keeps them all, one stretch for each run
// of results between missing ones.
TEST(XyChart, AShortLineKeepsEveryPoint) {
    const XyChart chart = TwoLines();
    const SweepPlot layout = LayoutXyChart(kSize, chart, Crisp());
    const std::vector<XyStretch> low = XyLineStretches(chart.lines[0], layout);
    ASSERT_EQ(low.size(), 1U);
    EXPECT_FALSE(low[0].reduced);
    ASSERT_EQ(low[0].points.size(), 11);
    const std::vector<XyStretch> high = XyLineStretches(chart.lines[1], layout);
    ASSERT_EQ(high.size(), 2U); // broken at x = 5
    for (const XyStretch& stretch : high) {
        EXPECT_FALSE(stretch.reduced);
        EXPECT_EQ(stretch.points.size(), 5);
    }
    for (int i = 0; i <= 10; ++i) {
        const QPoint at = Place(layout, i, i);
        EXPECT_EQ(static_cast<int>(std::floor(low[0].points[i].x())), at.x()) << i;
        EXPECT_EQ(static_cast<int>(std::floor(low[0].points[i].y())), at.y()) << i;
    }
}

// A line of a million points is drawn through at most four points a pixel column, and keeps
// every column's least and greatest value: a spike of one point stays.
TEST(XyChart, ALongLineKeepsEachColumnsExtremes) {
    constexpr int kPoints = 1'000'000;
    constexpr int kSpike = 612'345;
    XyChart chart;
    XyLine line;
    for (int i = 0; i < kPoints; ++i) {
        line.x.push_back(i);
        line.y.push_back(i == kSpike ? 100 : i % 7);
    }
    line.y[kPoints / 2] = kNaN;
    chart.lines = {line};
    const SweepPlot layout = LayoutXyChart(kSize, chart, Crisp());
    const std::vector<XyStretch> stretches = XyLineStretches(chart.lines[0], layout);
    ASSERT_EQ(stretches.size(), 2U);
    double top = layout.plot.bottom();
    double bottom = layout.plot.top();
    for (const XyStretch& stretch : stretches) {
        EXPECT_TRUE(stretch.reduced);
        EXPECT_LE(stretch.points.size(), 4 * (layout.plot.width() + 1));
        for (const QPointF& point : stretch.points) {
            top = std::min(top, point.y());
            bottom = std::max(bottom, point.y());
        }
        // Every column of the stretch reaches both 0 and 6.
        std::map<int, std::pair<double, double>> columns;
        for (const QPointF& point : stretch.points) {
            auto [it, added] =
                columns.try_emplace(static_cast<int>(point.x()), point.y(), point.y());
            it->second.first = std::min(it->second.first, point.y());
            it->second.second = std::max(it->second.second, point.y());
        }
        for (const auto& [column, extremes] : columns) {
            EXPECT_LE(extremes.first, Place(layout, 0, 6).y() + 1) << column;
            EXPECT_GE(extremes.second, Place(layout, 0, 0).y()) << column;
        }
    }
    EXPECT_EQ(static_cast<int>(std::floor(top)), Place(layout, kSpike, 100).y());
    EXPECT_EQ(static_cast<int>(std::floor(bottom)), Place(layout, 0, 0).y());
}

TEST(HeatMap, CellEdgesLieHalfwayBetweenCentres) {
    EXPECT_EQ(CellEdges({}), std::vector<double>{});
    EXPECT_EQ(CellEdges({3}), (std::vector<double>{2.5, 3.5}));
    EXPECT_EQ(CellEdges({1, 2, 4}), (std::vector<double>{0.5, 1.5, 3, 5}));
}

TEST(HeatMap, ScaleRunsFromDarkBlueToYellow) {
    EXPECT_EQ(ScaleColour(0), QColor(68, 1, 84));
    EXPECT_EQ(ScaleColour(0.5), QColor(33, 144, 141));
    EXPECT_EQ(ScaleColour(1), QColor(253, 231, 37));
    EXPECT_EQ(ScaleColour(-3), ScaleColour(0));
    EXPECT_EQ(ScaleColour(kNaN), ScaleColour(0));
    // Brighter all the way up.
    const auto lightness = [](double share) {
        const QColor colour = ScaleColour(share);
        return 0.2126 * colour.red() + 0.7152 * colour.green() + 0.0722 * colour.blue();
    };
    for (int i = 1; i <= 100; ++i)
        EXPECT_GT(lightness(i / 100.0), lightness((i - 1) / 100.0) - 1e-9) << i;
}

// Every cell shows its value's colour on the scale, from the least to the greatest; a cell
// without a result is grey.
TEST(HeatMap, ColoursEachCellByItsValue) {
    HeatMap map;
    map.texts = {QStringLiteral("Days to settle"), QStringLiteral("SgainVm"),
                 QStringLiteral("SgainRm")};
    map.valueLabel = QStringLiteral("days");
    map.x = {1, 2, 3, 4};
    map.y = {10, 20, 30};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            map.values.push_back(row * 4 + column);
    }
    map.values[6] = kNaN;
    const ChartStyle style = Crisp();
    const QImage image =
        Drawn([&](QPainter& painter, QSize size) { DrawHeatMap(painter, size, map, style); });
    const SweepPlot layout = LayoutHeatMap(kSize, map, style);
    EXPECT_DOUBLE_EQ(layout.x.low, 0.5);
    EXPECT_DOUBLE_EQ(layout.x.high, 4.5);
    EXPECT_DOUBLE_EQ(layout.y.low, 5);
    EXPECT_DOUBLE_EQ(layout.y.high, 35);
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 4; ++column) {
            const double value = map.values[row * 4 + column];
            const QColor expected =
                std::isnan(value) ? QColor(200, 200, 200) : ScaleColour(value / 11);
            EXPECT_EQ(image.pixel(Place(layout, map.x[column], map.y[row])), expected.rgb())
                << "row " << row << ", column " << column;
        }
    }
}

// Both sweep charts come out as well-formed SVG.
TEST(SweepCharts, SvgIsWellFormed) {
    const XyChart xy = TwoLines();
    HeatMap map;
    map.x = {1, 2};
    map.y = {1, 2};
    map.values = {1, 2, 3, kNaN};
    const std::vector<ChartDrawing> drawings{
        [&](QPainter& painter, QSize size) { DrawXyChart(painter, size, xy); },
        [&](QPainter& painter, QSize size) { DrawHeatMap(painter, size, map); },
    };
    for (const ChartDrawing& draw : drawings) {
        const QByteArray svg = RenderSvg(kSize, draw, QStringLiteral("sweep"));
        ASSERT_FALSE(svg.isEmpty());
        QXmlStreamReader xml(svg);
        int elements = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement) ++elements;
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_GT(elements, 20);
    }
}

} // namespace
} // namespace mirl
