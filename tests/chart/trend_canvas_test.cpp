#include "mirl/chart/trend_canvas.hpp"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "chart_pictures.hpp"
#include "mirl/chart/trend_drawing.hpp"

namespace mirl {
namespace {

const QSize kSize(640, 480);

/// How a live chart moves: points `dayStep` apart, `view` of them shown, `total` in the buffer
/// the view slides along; a marked day or none.
struct Motion {
    const char* name;
    double dayStep;
    std::size_t view;
    std::size_t total;
    bool marked = true;
};

void PrintTo(const Motion& motion, std::ostream* out) {
    *out << motion.name;
}

// The view moves on by a few columns at every update, or by a column every few updates.
constexpr Motion kColumnsPerUpdate{"ColumnsPerUpdate", 0.05, 200, 700};
constexpr Motion kUpdatesPerColumn{"UpdatesPerColumn", 0.01, 2000, 2600};
constexpr Motion kUnmarked{"Unmarked", 0.01, 2000, 2600, false};

/// A triangle wave between `low` and `high` with a period of 40 points, peaks on whole points:
/// every view of 40 points or more has the same range, so a fresh canvas picks the same value
/// axes as one that has followed the view all along.
double Triangle(std::size_t i, double low, double high) {
    const double phase = static_cast<double>(i % 40) / 20.0;
    return low + (high - low) * (phase <= 1 ? phase : 2 - phase);
}

/// A live chart over a buffer of points, shown a view at a time: two panels, a light colour, a
/// reference, a marker.
class LiveChart {
public:
    explicit LiveChart(const Motion& motion = kColumnsPerUpdate) : motion_(motion) {
        for (std::size_t i = 0; i < motion.total; ++i)
            days_.push_back(motion.dayStep * static_cast<double>(i + 1));
        AddSeries(0, 100);
        AddSeries(1000, 5000);
        AddSeries(0.2, 0.8);
        reference_.assign(motion.total, 60);

        chart_.panels = {{QStringLiteral("Plant"), {}}, {QStringLiteral("Consumer"), {}}};
        chart_.panels[0].strips.push_back({{Series("Vm", "Goods", QColor(128, 0, 0))}});
        chart_.panels[0].strips.push_back({{Series("Ym", "$/day", QColor(255, 200, 200))}});
        chart_.panels[1].strips.push_back({{Series("Hw", "day/day", QColor(0, 0, 255))}});
        if (motion.marked)
            chart_.markers = {{days_[motion.total * 2 / 3], QStringLiteral("SrefVm")}};
        ShowFrom(0);
    }

    /// Shows the points from `first` on.
    void ShowFrom(std::size_t first) {
        const auto view = [&](const std::vector<double>& values) {
            return SeriesView{std::span(days_).subspan(first, motion_.view),
                              std::span(values).subspan(first, motion_.view)};
        };
        chart_.panels[0].strips[0].series[0].points = view(values_[0]);
        chart_.panels[0].strips[0].series[0].reference = view(reference_);
        chart_.panels[0].strips[1].series[0].points = view(values_[1]);
        chart_.panels[1].strips[0].series[0].points = view(values_[2]);
        chart_.firstDay = days_[first];
        chart_.lastDay = days_[first + motion_.view - 1];
    }
    /// The first point of the last view.
    std::size_t lastFirst() const { return motion_.total - motion_.view; }

    std::vector<double>& values(std::size_t series) { return values_[series]; }
    const TrendChart& chart() const { return chart_; }

private:
    void AddSeries(double low, double high) {
        std::vector<double> values;
        for (std::size_t i = 0; i < motion_.total; ++i)
            values.push_back(Triangle(i, low, high));
        values_.push_back(std::move(values));
    }
    static ChartSeries Series(const char* name, const char* unit, QColor colour) {
        ChartSeries series;
        series.name = QString::fromUtf8(name);
        series.unit = QString::fromUtf8(unit);
        series.colour = colour;
        return series;
    }

    Motion motion_;
    std::vector<double> days_;
    std::vector<std::vector<double>> values_;
    std::vector<double> reference_;
    TrendChart chart_;
};

QImage Fresh(const TrendChart& chart, QSize size = kSize, const ChartStyle& style = {}) {
    TrendCanvas canvas(size, style);
    canvas.Draw(chart);
    return canvas.image();
}

class TrendCanvasMotion : public testing::TestWithParam<Motion> {};

// After hundreds of small updates (the view sliding on, the marker coming into view and going
// out of it) the picture is, to the pixel, the one a fresh canvas draws at once.
TEST_P(TrendCanvasMotion, UpdatesToTheSamePictureAsAFreshDrawing) {
    LiveChart live(GetParam());
    TrendCanvas canvas(kSize);
    const std::size_t last = live.lastFirst();
    for (std::size_t first = 0; first <= last; ++first) {
        live.ShowFrom(first);
        canvas.Draw(live.chart());
        if (first == last / 7 || first == last / 2 + 1 || first == last) {
            ASSERT_EQ(Compare(canvas.image(), Fresh(live.chart())).count, 0)
                << Compare(canvas.image(), Fresh(live.chart())) << ", from point " << first;
        }
    }
    // Neither the value axes nor the marker's row had to move.
    EXPECT_EQ(canvas.frameDraws(), 1);
    EXPECT_EQ(canvas.axisDraws(), 0);
}

// Every pixel an update changes lies in the area it reports, and an update that only slides the
// view does not report the whole picture.
TEST_P(TrendCanvasMotion, ReportsTheAreaItChanged) {
    LiveChart live(GetParam());
    TrendCanvas canvas(kSize);
    EXPECT_EQ(canvas.Draw(live.chart()), QRegion(QRect(QPoint(0, 0), kSize)));
    for (std::size_t first = 1; first < 60; ++first) {
        const QImage before = canvas.image();
        live.ShowFrom(first);
        const QRegion changed = canvas.Draw(live.chart());
        const QImage& after = canvas.image();
        int outside = 0;
        for (int y = 0; y < kSize.height(); ++y) {
            for (int x = 0; x < kSize.width(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y) && !changed.contains(QPoint(x, y)))
                    ++outside;
            }
        }
        ASSERT_EQ(outside, 0) << "from point " << first;
        EXPECT_NE(changed, QRegion(QRect(QPoint(0, 0), kSize))) << "from point " << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, TrendCanvasMotion,
                         testing::Values(kColumnsPerUpdate, kUpdatesPerColumn, kUnmarked),
                         [](const testing::TestParamInfo<Motion>& tested) {
                             return std::string(tested.param.name);
                         });

// A picture too small for its strips at their least height (the trends window made as small as it
// goes: twelve strips in 180 pixels): sliding the view on gives, to the pixel, what a fresh
// canvas draws, the strips below the picture's edge left out. Under the sanitizers, a pixel
// written or moved outside the picture stops the test.
TEST(TrendCanvas, KeepsToAPictureTooSmallForItsStrips) {
    std::vector<double> days;
    std::vector<double> values;
    for (std::size_t i = 0; i < 600; ++i) {
        days.push_back(0.05 * static_cast<double>(i + 1));
        values.push_back(Triangle(i, 0, 100));
    }
    constexpr std::size_t kView = 200;
    TrendChart chart;
    for (int p = 0; p < 3; ++p) {
        chart.panels.push_back({QStringLiteral("Panel"), {}});
        for (int s = 0; s < 4; ++s) {
            ChartSeries series;
            series.name = QStringLiteral("Ym");
            series.colour = QColor(255, 200, 200); // light: outlined
            chart.panels.back().strips.push_back({{series}});
        }
    }
    const auto show = [&](std::size_t first) {
        for (ChartPanel& panel : chart.panels) {
            for (ChartStrip& strip : panel.strips) {
                strip.series[0].points = SeriesView{std::span(days).subspan(first, kView),
                                                    std::span(values).subspan(first, kView)};
            }
        }
        chart.firstDay = days[first];
        chart.lastDay = days[first + kView - 1];
    };
    for (const QSize size : {QSize(240, 180), QSize(300, 120)}) {
        TrendCanvas canvas(size);
        for (std::size_t first = 0; first + kView <= days.size(); first += 3) {
            show(first);
            canvas.Draw(chart);
        }
        EXPECT_EQ(Compare(canvas.image(), Fresh(chart, size)).count, 0)
            << Compare(canvas.image(), Fresh(chart, size)) << " in " << size.width() << "x"
            << size.height();
    }
}

// A canvas lower than its strips need (a console made low at a large zoom) lays the lower strips
// out past its bottom: it draws what lies in the picture, writes nothing beyond it (the sanitizer
// build sees every byte), and still updates to the fresh picture.
TEST(TrendCanvas, ALowCanvasDrawsOnlyWithinItsPicture) {
    for (const int height : {90, 60, 20, 1}) {
        SCOPED_TRACE(testing::Message() << "640 x " << height);
        const QSize size(640, height);
        LiveChart live;
        ASSERT_GT(LayoutTrendChart(size, live.chart()).panels.back().plots.back().bottom(), height)
            << "the last strip lies below the picture";
        TrendCanvas canvas(size);
        for (std::size_t first = 0; first < 80; ++first) {
            live.ShowFrom(first);
            canvas.Draw(live.chart());
        }
        EXPECT_EQ(Compare(canvas.image(), Fresh(live.chart(), size)).count, 0)
            << Compare(canvas.image(), Fresh(live.chart(), size));
    }
}

// Markers logged as a session goes, one every few updates, coming into view in the middle and
// leaving it at the left: the picture stays, to the pixel, the one a fresh canvas draws, and the
// frame is drawn again only when the rows of their labels grow.
TEST(TrendCanvas, MarkersComeAndGoWithoutDrawingTheFrameAgain) {
    LiveChart live(kUnmarked);
    std::vector<DayMarker> logged;
    TrendCanvas canvas(kSize);
    std::size_t next = 0;
    int frames = 0;
    int rowChanges = 0;
    int lastRows = -1;
    for (std::size_t first = 0; first <= live.lastFirst(); first += 7) {
        live.ShowFrom(first);
        TrendChart chart = live.chart();
        // A change every 20 points, known once the newest point shown is 500 points on: it comes
        // into the middle of the view, as a compared run's change does (point i is on day
        // 0.01 (i + 1)).
        for (; next * 20 + 500 < first + kUnmarked.view; ++next) {
            const double day = kUnmarked.dayStep * static_cast<double>(next * 20 + 1);
            logged.push_back({day, QStringLiteral("Wage, $/day \u2192 %1").arg(next)});
        }
        chart.markers.clear();
        for (const DayMarker& marker : logged) {
            if (marker.day <= chart.lastDay) chart.markers.push_back(marker);
        }
        const int before = canvas.frameDraws();
        canvas.Draw(chart);
        frames += canvas.frameDraws() - before;
        const int rows = canvas.layout().markerLabels.height();
        rowChanges += rows != lastRows ? 1 : 0;
        lastRows = rows;
        if (first % 70 == 0) {
            ASSERT_EQ(Compare(canvas.image(), Fresh(chart)).count, 0)
                << Compare(canvas.image(), Fresh(chart)) << ", from point " << first;
        }
    }
    EXPECT_GT(logged.size(), 100u);
    EXPECT_EQ(frames, rowChanges) << "a frame for each change of the label rows, and no more";
}

// A value beyond a strip's axis moves that axis alone; the picture is then the fresh one again.
TEST(TrendCanvas, MovesAValueAxisWhenTheDataLeavesIt) {
    LiveChart live;
    TrendCanvas canvas(kSize);
    for (std::size_t first = 0; first < 50; ++first) {
        live.ShowFrom(first);
        canvas.Draw(live.chart());
    }
    live.values(2)[260] = 2.5;
    for (std::size_t first = 50; first < 70; ++first) {
        live.ShowFrom(first);
        canvas.Draw(live.chart());
    }
    EXPECT_EQ(canvas.frameDraws(), 1);
    EXPECT_EQ(canvas.axisDraws(), 1);
    EXPECT_EQ(Compare(canvas.image(), Fresh(live.chart())).count, 0)
        << Compare(canvas.image(), Fresh(live.chart()));
}

// Series that start again from an earlier day (a new run) are taken in afresh, and so is
// everything after a change of size.
// The same, zoomed into strips shorter than a label, where the labels of the plant's
// two strips take the gap between them: the moved axis's labels are cleared and written again
// there too.
TEST(TrendCanvas, MovesAValueAxisWhoseLabelsTakeTheGapBetweenStrips) {
    LiveChart live;
    const ChartStyle style = ZoomedChartStyle(ChartStyle{}, 2);
    const QSize size(640, 260);
    TrendCanvas canvas(size, style);
    for (std::size_t first = 0; first < 50; ++first) {
        live.ShowFrom(first);
        canvas.Draw(live.chart());
    }
    live.values(0)[260] = 900;
    for (std::size_t first = 50; first < 70; ++first) {
        live.ShowFrom(first);
        canvas.Draw(live.chart());
    }
    EXPECT_EQ(canvas.axisDraws(), 1);
    EXPECT_EQ(Compare(canvas.image(), Fresh(live.chart(), size, style)).count, 0)
        << Compare(canvas.image(), Fresh(live.chart(), size, style));
}

TEST(TrendCanvas, StartsAgainForANewRunOrSize) {
    LiveChart live;
    TrendCanvas canvas(kSize);
    live.ShowFrom(400);
    canvas.Draw(live.chart());
    live.ShowFrom(10);
    canvas.Draw(live.chart());
    EXPECT_EQ(Compare(canvas.image(), Fresh(live.chart())).count, 0);

    const QSize larger(800, 600);
    canvas.Resize(larger);
    canvas.Draw(live.chart());
    EXPECT_EQ(Compare(canvas.image(), Fresh(live.chart(), larger)).count, 0);
}

// The canvas draws its lines its own way, straight into the pixels; they stand where the
// painter draws them, give or take the column a day falls in: the canvas places days by whole
// columns, its last column holding the last day.
TEST(TrendCanvas, DrawsTheLinesWhereThePainterDoes) {
    LiveChart live;
    live.ShowFrom(123);
    TrendChart chart = live.chart();
    chart.panels[0].strips[0].series[0].reference = {};
    const QImage canvas = Fresh(chart);
    ChartStyle crisp;
    crisp.antialias = false;
    QImage painted(kSize, QImage::Format_RGB32);
    {
        QPainter painter(&painted);
        DrawTrendChart(painter, kSize, chart, crisp);
    }
    const TrendLayout layout = LayoutTrendChart(kSize, chart, crisp);
    std::size_t strip = 0;
    for (std::size_t p = 0; p < layout.panels.size(); ++p) {
        for (std::size_t s = 0; s < layout.panels[p].plots.size(); ++s, ++strip) {
            const QRect& plot = layout.panels[p].plots[s];
            const PixelTest line = Exactly(chart.panels[p].strips[s].series[0].colour);
            const ProfileMatch match =
                CompareProfiles(Profile(canvas, plot, line), Profile(painted, plot, line), 1, 1);
            EXPECT_GT(match.shared, 0.97) << "strip " << strip;
            EXPECT_GT(match.close, 0.97) << "strip " << strip;
        }
    }
}

// A settled value with a wiggle in its last digits, drawn live after a swing and drawn in one go:
// both charts give its strip the same axis, at least a tenth of the value either way, with
// labels that fit left of the plot, whatever the value's size and the strip's height (a value of
// zero, with no size, keeps its wiggle's axis).
TEST(TrendCanvas, GivesASettledValueTheAxisOfTheOneOffChart) {
    const double values[] = {0.7, 7826088, 1.23456789e9, -3e-5, 0.25, 0};
    const QSize sizes[] = {QSize(640, 480), QSize(640, 2000), QSize(300, 160)};
    const QFontMetricsF metrics(LabelFont(ChartStyle{}));
    for (const double value : values) {
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << value << " in " << size.width() << "x" << size.height());
            std::vector<double> days;
            std::vector<double> series;
            for (int i = 0; i < 400; ++i) {
                days.push_back(i * 0.05);
                const double swing = i < 200 ? (200 - i) / 100.0 : 0;
                const double wiggle = (i % 2 == 0 ? 1e-9 : -1e-9) * (value == 0 ? 1 : value);
                series.push_back(value * (1 + swing) + swing + wiggle);
            }
            TrendChart chart;
            chart.panels = {{QStringLiteral("Plant"), {}}};
            chart.panels[0].strips.push_back({{ChartSeries{QStringLiteral("Vm"),
                                                           QStringLiteral("Goods"),
                                                           QColor(128, 0, 0),
                                                           {},
                                                           {},
                                                           QStringLiteral("Inventory")}}});
            const auto show = [&](std::size_t first) {
                chart.panels[0].strips[0].series[0].points =
                    SeriesView{std::span(days).subspan(first), std::span(series).subspan(first)};
                chart.firstDay = days[first];
                chart.lastDay = days.back();
            };

            TrendCanvas canvas(size);
            show(0);
            canvas.Draw(chart);
            show(220);
            canvas.Draw(chart);

            const TrendLayout layout = LayoutTrendChart(size, chart);
            TrendColumns columns;
            ReduceTrend(chart, layout, ChartStyle{}, columns);
            ASSERT_EQ(canvas.valueTicks().size(), 1u);
            const AxisTicks live = canvas.valueTicks()[0];
            EXPECT_EQ(live, columns.valueTicks[0]);
            // Zero has no size to scale a least span by: its wiggle is shown as it is.
            if (value != 0) {
                EXPECT_GE(live.high - live.low, 0.2 * std::abs(value));
            }
            EXPECT_LE(live.low, value);
            EXPECT_GE(live.high, value);
            EXPECT_GE(live.values.size(), 2u);
            const double room = ValueLabelRoom(layout.panels[0].plots[0]);
            for (const std::string& label : live.labels) {
                EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(label)), room) << label;
            }
        }
    }
}

} // namespace
} // namespace mirl
