#include "mirl/chart/sweep_frame.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "mirl/chart/axis_drawing.hpp"
#include "mirl/chart/axis_labels.hpp"
#include "mirl/chart/text_drawer.hpp"

namespace mirl {

namespace {

constexpr int kTitleGap = 4;  // under the title
constexpr int kLabelGap = 4;  // between the y tick labels and the plot's frame
constexpr int kTickRow = 5;   // the tick marks under the plot and the space beneath them
constexpr int kRightGap = 10; // between the plot and whatever stands on its right
constexpr int kMinPlotSide = 10;

int Ceil(double value) {
    return static_cast<int>(std::ceil(value));
}

/// Ticks for `range` along `pixels`, `minGap` apart at least, but two intervals at any rate:
/// a tight axis of one may hold a single tick, and a small chart has room to label two.
AxisTicks FitAxis(ValueRange range, int pixels, int minGap, AxisFit fit) {
    return NiceTicks(range, std::max(2, MaxIntervals(pixels, minGap)), fit);
}

} // namespace

AxisMap SweepValueMap(const AxisTicks& ticks, const QRect& plot) {
    return {ticks.low, ticks.high, static_cast<double>(plot.top() + plot.height()),
            static_cast<double>(plot.top())};
}

SweepPlot LayoutSweepPlot(QSize size, const SweepTexts& texts, ValueRange x, ValueRange y,
                          AxisFit fit, int rightWidth, const ChartStyle& style) {
    const QFontMetricsF label(LabelFont(style));
    const QFontMetricsF title(TitleFont(style));
    const int lineHeight = Ceil(label.height());

    int top = style.margin + lineHeight / 2;
    if (!texts.title.isEmpty()) top += Ceil(title.height()) + kTitleGap;
    if (!texts.yLabel.isEmpty()) top += lineHeight;
    int bottom = size.height() - style.margin - kTickRow - lineHeight;
    if (!texts.xLabel.isEmpty()) bottom -= lineHeight;
    const int height = std::max(bottom - top, kMinPlotSide);

    SweepPlot layout;
    // A measure gets some room above and below; parameters' axes end at round values or at the
    // cells' edges.
    const AxisTicks yTicks = fit == AxisFit::Loose
                                 ? FitValueAxis(y, MaxIntervals(height, style.minValueTickGap * 2))
                                 : FitAxis(y, height, style.minValueTickGap * 2, fit);
    // The plot's left edge makes room for the widest label, so across they always fit.
    const QRect column(0, top, 0, height);
    LabelRoom yRoom = ValueAxisRoom(SweepValueMap(yTicks, column), column, column);
    yRoom.across = std::numeric_limits<double>::infinity();
    layout.y = FitLabels(yTicks, yRoom, label);
    double widest = 0;
    for (const std::string& text : layout.y.labels)
        widest = std::max(widest, label.horizontalAdvance(QString::fromStdString(text)));
    const int left = style.margin + Ceil(widest) + kLabelGap;
    const int right = size.width() - style.margin - rightWidth - kRightGap;
    const int width = std::max(right - left, kMinPlotSide);
    layout.plot = QRect(left, top, width, height);
    const AxisTicks xTicks = FitAxis(x, width, style.minTimeTickGap, fit);
    LabelRoom xRoom;
    xRoom.map = HorizontalAxisMap(xTicks, layout.plot);
    xRoom.orientation = Qt::Horizontal;
    xRoom.most = size.width();
    xRoom.gap = kSideBySideGap;
    layout.x = FitLabels(xTicks, xRoom, label);
    return layout;
}

void DrawSweepFrame(QPainter& painter, TextDrawer& text, QSize size, const SweepTexts& texts,
                    const SweepPlot& layout, const ChartStyle& style) {
    const QRect& plot = layout.plot;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), size), style.background);
    painter.setPen(style.text);
    double y = style.margin;
    if (!texts.title.isEmpty()) {
        text.SetFont(TitleFont(style));
        text.Draw(texts.title, QPointF(size.width() / 2.0, y), Qt::AlignHCenter | Qt::AlignTop);
        y += text.Height() + kTitleGap;
    }
    text.SetFont(LabelFont(style));
    if (!texts.yLabel.isEmpty())
        text.Draw(texts.yLabel, QPointF(style.margin, y), Qt::AlignLeft | Qt::AlignTop);

    DrawPlotBox(painter, plot, style);
    const AxisMap xMap = HorizontalAxisMap(layout.x, plot);
    const AxisMap yMap = SweepValueMap(layout.y, plot);
    DrawVerticalGrid(painter, plot, layout.x, xMap, style);
    DrawValueAxis(painter, text, plot, plot, layout.y, yMap, style);
    DrawBottomLabels(painter, text, plot, layout.x, xMap, style);
    if (!texts.xLabel.isEmpty()) {
        painter.setPen(style.text);
        text.Draw(texts.xLabel,
                  QPointF(plot.left() + plot.width() / 2.0,
                          plot.top() + plot.height() + kTickRow + text.Height()),
                  Qt::AlignHCenter | Qt::AlignTop);
    }
}

} // namespace mirl
