#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace mirl {

/// A drawing of a picture of the given size, such as a bound DrawTrendChart.
using ChartDrawing = std::function<void(QPainter& painter, QSize size)>;

/// The picture `draw` makes on a `size` image, as the bytes of a PNG file; empty if the image
/// could not be made or encoded. The caller writes the file, so it can do so atomically.
QByteArray RenderPng(QSize size, const ChartDrawing& draw);

/// The same drawing as the bytes of an SVG file with `title`; empty if it could not be made.
QByteArray RenderSvg(QSize size, const ChartDrawing& draw, const QString& title);

} // namespace mirl
