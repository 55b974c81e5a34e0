// The same live chart drawn with Qt Charts, for comparison with chart_bench: twelve QCharts, one
// per strip, placed where our layout puts the strips, in a scene drawn into an 800 x 600 image.
#include <QApplication>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QValueAxis>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "live_chart_data.hpp"
#include "mirl/chart/trend_chart.hpp"
#include "offscreen_benchmarks.hpp"

namespace {

using namespace mirl;

const QSize kLiveSize(800, 600);

/// A scene of one QChart per strip of the live chart, each with its own value axis and a time
/// axis over the view.
class QtChartsScene {
public:
    explicit QtChartsScene(LiveChartData& data) : data_(data) {
        scene_.setSceneRect(QRectF(QPointF(0, 0), kLiveSize));
        const TrendLayout layout = LayoutTrendChart(kLiveSize, data.chart());
        std::size_t index = 0;
        for (std::size_t p = 0; p < layout.panels.size(); ++p) {
            for (std::size_t s = 0; s < layout.panels[p].plots.size(); ++s, ++index) {
                const ChartSeries& wanted = data.chart().panels[p].strips[s].series[0];
                auto* chart = new QChart;
                chart->legend()->hide();
                chart->setMargins(QMargins(0, 0, 0, 0));
                chart->setBackgroundRoundness(0);
                chart->setAnimationOptions(QChart::NoAnimation);
                auto* series = new QLineSeries;
                series->setPen(QPen(wanted.colour, 1));
                chart->addSeries(series);
                auto* time = new QValueAxis;
                auto* value = new QValueAxis;
                value->setTickCount(3);
                time->setTickCount(6);
                time->setLabelsVisible(s + 1 == layout.panels[p].plots.size());
                chart->addAxis(time, Qt::AlignBottom);
                chart->addAxis(value, Qt::AlignLeft);
                series->attachAxis(time);
                series->attachAxis(value);
                const QRect plot = layout.panels[p].plots[s];
                chart->setGeometry(QRectF(0, plot.top() - 4, layout.legendLeft, plot.height() + 8));
                scene_.addItem(chart);
                strips_.push_back({series, time, value, index});
            }
        }
        Update();
    }

    /// Hands every series its points in view and sets the axes' ranges, as a live chart would.
    void Update() {
        const TrendChart& chart = data_.chart();
        std::size_t index = 0;
        for (const ChartPanel& panel : chart.panels) {
            for (const ChartStrip& strip : panel.strips) {
                const SeriesView view = strip.series[0].points;
                QList<QPointF> points;
                points.reserve(static_cast<qsizetype>(view.size()));
                double low = view.values[0];
                double high = view.values[0];
                for (std::size_t i = 0; i < view.size(); ++i) {
                    points.append(QPointF(view.days[i], view.values[i]));
                    low = std::min(low, view.values[i]);
                    high = std::max(high, view.values[i]);
                }
                Strip& target = strips_[index++];
                target.series->replace(points);
                target.time->setRange(chart.firstDay, chart.lastDay);
                target.value->setRange(low, high);
            }
        }
    }

    void Render(QImage& image) {
        image.fill(Qt::white);
        QPainter painter(&image);
        scene_.render(&painter, QRectF(image.rect()), scene_.sceneRect());
    }

private:
    struct Strip {
        QLineSeries* series;
        QValueAxis* time;
        QValueAxis* value;
        std::size_t index;
    };
    LiveChartData& data_;
    QGraphicsScene scene_;
    std::vector<Strip> strips_;
};

// Drawing the scene as it stands: 3 panels, 12 series of 2000 points.
void BM_QtChartsRender(benchmark::State& state) {
    LiveChartData data(2000);
    QtChartsScene scene(data);
    QImage image(kLiveSize, QImage::Format_RGB32);
    for (auto _ : state)
        scene.Render(image);
}
BENCHMARK(BM_QtChartsRender)->Unit(benchmark::kMicrosecond);

// The live update: the view slides on by one point, the series get their points again, the
// scene is drawn. Argument: points in view.
void BM_QtChartsUpdate(benchmark::State& state) {
    LiveChartData data(static_cast<std::size_t>(state.range(0)));
    QtChartsScene scene(data);
    QImage image(kLiveSize, QImage::Format_RGB32);
    std::size_t offset = 0;
    for (auto _ : state) {
        data.SlideTo(++offset);
        scene.Update();
        scene.Render(image);
    }
}
BENCHMARK(BM_QtChartsUpdate)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return mirl::bench::RunOffscreenBenchmarks<QApplication>(argc, argv);
}
