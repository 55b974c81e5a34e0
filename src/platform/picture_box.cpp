/*
 * Keeps the picture unscaled in image_ and applies the zoom only while painting, so loading and
 * zooming may come in either order and repeated zooms lose no detail.
 */
#include "mirl/platform/picture_box.hpp"

#include <QPaintEvent>
#include <QPainter>

#include "mirl/platform/bitmap_file.hpp"
#include "mirl/shell/zoom.hpp"

namespace mirl {

PictureBox::PictureBox(int width, int height, QWidget* parent)
    : QWidget(parent), image_(width, height, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    setFixedSize(width, height);
    // The image covers the whole control at every zoom, so Qt need not clear the ground first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::LoadFromFile(const QString& fileName) {
    image_.fill(Qt::white);
    update();
    const QImage picture = ReadBitmapFile(fileName);
    if (picture.isNull()) return;
    {
        QPainter painter(&image_);
        painter.drawImage(0, 0, picture);
    }
    update();
}

void PictureBox::SetZoom(double zoom) {
    zoom_ = zoom;
    setFixedSize(Zoomed(image_.width(), zoom_), Zoomed(image_.height(), zoom_));
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (zoom_ == 1.0) {
        // At zoom 1 control and image coordinates agree, so one rectangle serves as target and
        // source.
        painter.drawImage(event->rect(), image_, event->rect());
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image_);
}

} // namespace mirl
