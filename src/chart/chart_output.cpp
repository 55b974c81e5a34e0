/*
 * Runs one drawing callback against either a raster image or an SVG generator and returns the
 * encoded bytes. An empty size, or a device that can't be set up, gives an empty array.
 */
#include "mirl/chart/chart_output.hpp"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

namespace mirl {

QByteArray RenderPng(QSize size, const ChartDrawing& draw) {
    if (size.isEmpty()) return {};
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return {};
    image.fill(Qt::white);
    {
        // The painter's scope ends before the image is saved, so painting is finished by then.
        QPainter painter(&image);
        draw(painter, size);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
    return bytes;
}

QByteArray RenderSvg(QSize size, const ChartDrawing& draw, const QString& title) {
    if (size.isEmpty()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(title);
    {
        // The generator writes to the buffer, so painting must end before the bytes are returned.
        QPainter painter;
        if (!painter.begin(&generator)) return {};
        draw(painter, size);
        painter.end();
    }
    return bytes;
}

} // namespace mirl
