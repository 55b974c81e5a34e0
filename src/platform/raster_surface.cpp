/*
 * Draws rectangles, text and lines into an RGB32 image and collects the bounding rectangle of what
 * changed. Rectangles and text go through one QPainter that is opened on first use and kept open
 * between calls, while lines write pixels directly. Code that hands out, replaces or directly
 * writes the pixels closes that painter first, and the next fill or text opens a new one. Brush,
 * font and pen position carry over from call to call.
 */
#include "platform/raster_surface.hpp"

#include <algorithm>
#include <cstdlib>

namespace mirl {

namespace {

QColor ToQColor(Rgb colour) { return QColor(colour.r, colour.g, colour.b); }

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

RasterSurface::RasterSurface(int width, int height, Rgb background)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
    image_.fill(ToQColor(background));
}

RasterSurface::~RasterSurface() { EndPainting(); }

QPainter& RasterSurface::Painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
    }
    return *painter_;
}

// Const because image() and PixelAt() need it, which is why painter_ is mutable. Does nothing when
// no painter is open.
void RasterSurface::EndPainting() const {
    if (painter_) painter_->end();
    painter_.reset();
}

// Clipped to the image, so drawing wholly outside adds nothing. The union is a bounding box: two
// marks far apart also cover the space between them.
void RasterSurface::MarkDirty(const QRect& rect) { dirty_ |= rect.intersected(image_.rect()); }

void RasterSurface::SetBrushColour(Rgb colour) { brush_ = colour; }

void RasterSurface::FillRect(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    // The right and bottom edges are excluded: left 2 and right 5 fill columns 2, 3 and 4.
    const QRect rect(left, top, right - left, bottom - top);
    Painter().fillRect(rect, ToQColor(brush_));
    MarkDirty(rect);
}

void RasterSurface::SetFontName(std::string_view name) {
    const QString qname = ToQString(name);
    if (qname == fontName_) return;
    fontName_ = qname;
    font_ = nullptr;
}

void RasterSurface::SetFontHeight(int height) {
    if (height == fontHeight_) return;
    fontHeight_ = height;
    font_ = nullptr;
}

const RasterSurface::FontEntry& RasterSurface::CurrentFont() {
    if (font_ != nullptr) return *font_;
    const FontKey key{fontName_, fontHeight_};
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        QFont font(fontName_);
        // A negative height is the em height, which is what a pixel size means to Qt.
        font.setPixelSize(std::max(1, std::abs(fontHeight_)));
        font.setStyleStrategy(QFont::NoAntialias);
        font.setHintingPreference(QFont::PreferFullHinting);
        it = fonts_.emplace(key, FontEntry{font, QFontMetrics(font)}).first;
    }
    // Map entries do not move when others are inserted, so this pointer holds as long as nothing
    // is erased from fonts_.
    font_ = &it->second;
    return *font_;
}

int RasterSurface::TextWidth(std::string_view text) {
    return CurrentFont().metrics.horizontalAdvance(ToQString(text));
}

void RasterSurface::TextOut(int x, int y, std::string_view text) {
    const FontEntry& entry = CurrentFont();
    const QString qtext = ToQString(text);
    const QRect cell(x, y, entry.metrics.horizontalAdvance(qtext),
                     entry.metrics.ascent() + entry.metrics.descent());
    QPainter& painter = Painter();
    painter.fillRect(cell, ToQColor(brush_));
    painter.setFont(entry.font);
    painter.setPen(Qt::black);
    // y is the top of the cell, but drawText wants the baseline: with y 10 and an ascent of 9 the
    // text stands on 19.
    painter.drawText(x, y + entry.metrics.ascent(), qtext);
    MarkDirty(cell);
}

void RasterSurface::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
}

void RasterSurface::LineTo(int x, int y) {
    // Bresenham from the pen position, the end point excluded, written straight into the image.
    EndPainting();
    const int dx = std::abs(x - penX_);
    const int dy = -std::abs(y - penY_);
    const int sx = penX_ < x ? 1 : -1;
    const int sy = penY_ < y ? 1 : -1;
    int error = dx + dy;
    int px = penX_;
    int py = penY_;
    const QRgb black = qRgb(0, 0, 0);
    QRect touched;
    // From (0, 0) to (3, 1), dx is 3, dy is -1 and error starts at 2; the loop sets (0, 0), (1, 0)
    // and (2, 1), then stops on reaching the end. Points outside the image are stepped through but
    // not written.
    while (px != x || py != y) {
        if (image_.rect().contains(px, py)) {
            image_.setPixel(px, py, black);
            touched |= QRect(px, py, 1, 1);
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            px += sx;
        }
        if (twice <= dx) {
            error += dx;
            py += sy;
        }
    }
    MarkDirty(touched);
    penX_ = x;
    penY_ = y;
}

void RasterSurface::Resize(int width, int height, Rgb background) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == image_.width() && height == image_.height()) return;
    EndPainting();
    QImage grown(width, height, QImage::Format_RGB32);
    // The fill comes first so that whatever the old picture does not cover has the background; a
    // smaller size crops at the right and bottom.
    grown.fill(ToQColor(background));
    {
        QPainter copy(&grown);
        copy.drawImage(0, 0, image_);
    }
    image_ = std::move(grown);
    MarkDirty(image_.rect());
}

const QImage& RasterSurface::image() const {
    EndPainting();
    return image_;
}

std::optional<Rgb> RasterSurface::PixelAt(int x, int y) const {
    EndPainting();
    if (!image_.rect().contains(x, y)) return std::nullopt;
    const QRgb pixel = image_.pixel(x, y);
    return Rgb{static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
               static_cast<std::uint8_t>(qBlue(pixel))};
}

} // namespace mirl
