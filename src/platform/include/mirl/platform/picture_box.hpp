#pragma once

#include <QImage>
#include <QWidget>

namespace mirl {

/// A picture control: shows its own image, of the control's size, white until a picture is loaded.
class PictureBox final : public QWidget {
public:
    PictureBox(int width, int height, QWidget* parent = nullptr);

    /// Fills the image white, then draws the bitmap file's picture at (0, 0) at its own size,
    /// cut at the image's edges. Throws BitmapFileError (ReadBitmapFile); the image then stays
    /// white. An empty file leaves it white without an error.
    void LoadFromFile(const QString& fileName);

    const QImage& image() const { return image_; }

    /// Shows the image `zoom` times larger, smoothed: the control takes the zoomed size. At zoom 1
    /// the image is shown pixel for pixel.
    void SetZoom(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    double zoom_ = 1.0;
};

} // namespace mirl
