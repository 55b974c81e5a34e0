#pragma once

#include <QWidget>

#include <functional>

#include "mirl/chart/trend_canvas.hpp"
#include "mirl/chart/trend_chart.hpp"

namespace mirl {

/// Gives the chart to draw now; the chart may borrow data that stays put until the next call.
using TrendChartSource = std::function<TrendChart()>;

// The strip charts of the trends window. The picture is kept by a TrendCanvas, which brings it up
// to date at a small cost and says which area changed; only that area is handed to the window
// system, and the paint event copies just the rectangles asked for from the canvas's image. The
// widget paints every pixel it owns, so Qt neither clears its background nor paints its parent
// under it.

class TrendView final : public QWidget {
public:
    explicit TrendView(TrendChartSource source, QWidget* parent = nullptr);

    /// Draws the newest points and asks for the area that changed to be painted.
    void Refresh();

    /// Takes the chart in afresh: after a change of its time span.
    void Reset();

    /// Draws in `style` from now on, everything afresh (the window's zoom).
    void SetStyle(const ChartStyle& style);

    /// The largest picture the view keeps: a view larger than that shows the window colour
    /// beyond it.
    void SetImageLimit(QSize limit);

    const TrendCanvas& canvas() const { return canvas_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitCanvas();

    TrendChartSource source_;
    TrendCanvas canvas_;
    QSize imageLimit_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

} // namespace mirl
