#include "mirl/raster/raster_surface.hpp"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "mirl/qtext/qt_string.hpp"

// Drawing goes straight into the image's pixels: rectangles and lines are plain stores. Laying
// out and rasterising text with Qt costs tens of microseconds a text, so each text is laid out
// only the first time it is seen in a font (QTextLayout: the same shaping, kerning and fallback
// faces as QPainter::drawText), and the pixels its characters ink are kept with its width. The ink
// is put together from the ink of single glyphs, each rendered once per face, glyph and fraction
// of a pixel at which it stands. Without anti-aliasing a glyph's pixels only move with its
// position, so this gives exactly what drawText would; every later write of the text fills its
// cell and sets those pixels. The dashboard writes the same captions and mostly the same numbers
// at every redraw, so nearly every write is such a copy.

namespace mirl {

namespace {

QColor ToQColor(Rgb colour) {
    return QColor(colour.r, colour.g, colour.b);
}

QRgb ToQRgb(Rgb colour) {
    return qRgb(colour.r, colour.g, colour.b);
}

} // namespace

RasterSurface::RasterSurface(int width, int height, Rgb background)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
    image_.fill(ToQColor(background));
}

RasterSurface::~RasterSurface() = default;

void RasterSurface::MarkDirty(const QRect& rect) {
    dirty_ += rect.intersected(image_.rect());
}

void RasterSurface::SetBrushColour(Rgb colour) {
    brush_ = colour;
}

void RasterSurface::Fill(std::int64_t left, std::int64_t top, std::int64_t right,
                         std::int64_t bottom, Rgb colour) {
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, image_.width());
    bottom = std::min<std::int64_t>(bottom, image_.height());
    if (right <= left || bottom <= top) return;
    const QRgb pixel = ToQRgb(colour);
    uchar* const bits = image_.bits();
    const auto stride = static_cast<std::int64_t>(image_.bytesPerLine());
    for (std::int64_t y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill(line + left, line + right, pixel);
    }
    MarkDirty(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top)));
}

void RasterSurface::FillRect(int left, int top, int right, int bottom) {
    Fill(left, top, right, bottom, brush_);
}

void RasterSurface::SetFontName(std::string_view name) {
    if (name == fontName_) return;
    fontName_ = name;
    font_ = nullptr;
}

void RasterSurface::SetFontHeight(int height) {
    if (height == fontHeight_) return;
    fontHeight_ = height;
    font_ = nullptr;
}

RasterSurface::FontEntry& RasterSurface::CurrentFont() {
    if (font_ != nullptr) return *font_;
    FontKey key{fontName_, fontHeight_};
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        QFont font(ToQString(fontName_));
        // A negative height is the em height, which is what a pixel size means to Qt.
        font.setPixelSize(std::max(1, std::abs(fontHeight_)));
        font.setStyleStrategy(QFont::NoAntialias);
        font.setHintingPreference(QFont::PreferFullHinting);
        it = fonts_.emplace(std::move(key), FontEntry{font, QFontMetrics(font), {}, {}}).first;
    }
    font_ = &it->second;
    return *font_;
}

RasterSurface::TextEntry& RasterSurface::Measured(FontEntry& font, std::string_view text) {
    if (const auto it = font.texts.find(text); it != font.texts.end()) return it->second;
    if (font.texts.size() >= kMaxTextsPerFont) font.texts.clear();
    TextEntry entry;
    entry.width = font.metrics.horizontalAdvance(ToQString(text));
    return font.texts.emplace(std::string(text), std::move(entry)).first->second;
}

RasterSurface::TextEntry& RasterSurface::Inked(FontEntry& font, std::string_view text) {
    const auto found = font.texts.find(text);
    if (found != font.texts.end() && found->second.inked) return found->second;
    const QString qtext = ToQString(text);
    const bool plain = std::none_of(qtext.cbegin(), qtext.cend(),
                                    [](QChar c) { return c.category() == QChar::Other_Control; });
    TextEntry* entry = nullptr;
    if (plain) {
        // A text not measured yet takes its width from its layout, the same as the metrics'
        // (one shaping, not two).
        const bool measured = found != font.texts.end();
        if (measured) {
            entry = &found->second;
        } else {
            if (font.texts.size() >= kMaxTextsPerFont) font.texts.clear();
            entry = &font.texts.emplace(std::string(text), TextEntry{}).first->second;
        }
        InkByGlyphs(font, *entry, qtext, !measured);
    } else {
        entry = &Measured(font, text);
        InkByDrawing(font, *entry, qtext);
    }
    entry->inkBounds = QRect();
    if (!entry->ink.empty()) {
        QPoint topLeft = entry->ink.front();
        QPoint bottomRight = topLeft;
        for (const QPoint& pixel : entry->ink) {
            topLeft = QPoint(std::min(topLeft.x(), pixel.x()), std::min(topLeft.y(), pixel.y()));
            bottomRight =
                QPoint(std::max(bottomRight.x(), pixel.x()), std::max(bottomRight.y(), pixel.y()));
        }
        entry->inkBounds = QRect(topLeft, bottomRight);
    }
    entry->inked = true;
    return *entry;
}

// Lays the text out as QPainter::drawText would (same shaping, kerning and fallback faces) and
// puts together the ink of its glyphs, each glyph's ink found once per face, glyph and fraction of
// a pixel at which it stands.
void RasterSurface::InkByGlyphs(FontEntry& font, TextEntry& entry, const QString& text,
                                bool takeWidth) {
    QTextLayout layout(text, font.font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (takeWidth) entry.width = qRound(line.horizontalAdvance());
    const double baselineShift = font.metrics.ascent() - line.ascent();
    entry.ink.clear();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont runFace = run.rawFont();
        auto face = std::find_if(font.faces.begin(), font.faces.end(),
                                 [&](const FaceGlyphs& known) { return known.face == runFace; });
        if (face == font.faces.end()) {
            font.faces.push_back(FaceGlyphs{runFace, {}});
            face = std::prev(font.faces.end());
        }
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            const double x = positions[i].x();
            const double y = positions[i].y() + baselineShift;
            const double wholeX = std::floor(x);
            const double wholeY = std::floor(y);
            const QPoint at(static_cast<int>(wholeX), static_cast<int>(wholeY));
            for (const QPoint& pixel : GlyphInk(*face, {indexes[i], x - wholeX, y - wholeY})) {
                entry.ink.push_back(pixel + at);
            }
        }
    }
}

const std::vector<QPoint>& RasterSurface::GlyphInk(FaceGlyphs& face, const GlyphKey& key) {
    if (const auto it = face.glyphs.find(key); it != face.glyphs.end()) return it->second;
    const QRectF bounds = face.face.boundingRect(key.index);
    const int margin =
        2 +
        static_cast<int>(std::ceil(std::max({std::abs(bounds.left()), std::abs(bounds.right()),
                                             std::abs(bounds.top()), std::abs(bounds.bottom())})));
    const int side = 2 * margin + 2;
    if (scratch_.width() < side || scratch_.height() < side) {
        scratch_ = QImage(std::max(side, scratch_.width()), std::max(side, scratch_.height()),
                          QImage::Format_RGB32);
    }
    const QRgb black = qRgb(0, 0, 0);
    {
        QPainter painter(&scratch_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.fillRect(0, 0, side, side, Qt::white);
        painter.setPen(Qt::black);
        QGlyphRun glyph;
        glyph.setRawFont(face.face);
        glyph.setGlyphIndexes({key.index});
        glyph.setPositions({QPointF(margin + key.offsetX, margin + key.offsetY)});
        painter.drawGlyphRun(QPointF(0, 0), glyph);
    }
    std::vector<QPoint> ink;
    for (int y = 0; y < side; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            if (line[x] == black) ink.emplace_back(x - margin, y - margin);
        }
    }
    return face.glyphs.emplace(key, std::move(ink)).first->second;
}

// Texts with control characters are rare; they are written once as a whole and their ink read
// back.
void RasterSurface::InkByDrawing(const FontEntry& font, TextEntry& entry, const QString& text) {
    // Room on every side for characters that reach out of their cell.
    const int margin = font.metrics.height();
    const int width = entry.width + 2 * margin;
    const int height = font.metrics.ascent() + font.metrics.descent() + 2 * margin;
    if (scratch_.width() < width || scratch_.height() < height) {
        scratch_ = QImage(std::max(width, scratch_.width()), std::max(height, scratch_.height()),
                          QImage::Format_RGB32);
    }
    const QRgb black = qRgb(0, 0, 0);
    {
        QPainter painter(&scratch_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.fillRect(0, 0, width, height, Qt::white);
        painter.setFont(font.font);
        painter.setPen(Qt::black);
        painter.drawText(margin, margin + font.metrics.ascent(), text);
    }
    entry.ink.clear();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (line[x] == black) entry.ink.emplace_back(x - margin, y - margin);
        }
    }
}

int RasterSurface::TextWidth(std::string_view text) {
    return Measured(CurrentFont(), text).width;
}

void RasterSurface::TextOut(int x, int y, std::string_view text) {
    FontEntry& font = CurrentFont();
    const TextEntry& entry = Inked(font, text);
    const int cellHeight = font.metrics.ascent() + font.metrics.descent();
    Fill(x, y, std::int64_t{x} + entry.width, std::int64_t{y} + cellHeight, brush_);
    const QRgb black = qRgb(0, 0, 0);
    const QRect bounds = image_.rect();
    uchar* const bits = image_.bits();
    const auto stride = static_cast<std::int64_t>(image_.bytesPerLine());
    bool inked = false;
    for (const QPoint& offset : entry.ink) {
        const std::int64_t px = std::int64_t{x} + offset.x();
        const std::int64_t py = std::int64_t{y} + offset.y();
        if (px < 0 || py < 0 || px >= bounds.width() || py >= bounds.height()) continue;
        reinterpret_cast<QRgb*>(bits + py * stride)[px] = black;
        inked = true;
    }
    // Some ink lies inside the image, so the text stands near it and its bounds fit an int.
    if (inked) MarkDirty(entry.inkBounds.translated(x, y));
}

void RasterSurface::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
}

void RasterSurface::LineTo(int x, int y) {
    // Bresenham from the pen position, the end point excluded, written straight into the image.
    const int dx = std::abs(x - penX_);
    const int dy = -std::abs(y - penY_);
    const int sx = penX_ < x ? 1 : -1;
    const int sy = penY_ < y ? 1 : -1;
    int error = dx + dy;
    int px = penX_;
    int py = penY_;
    const QRgb black = qRgb(0, 0, 0);
    QRect touched;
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
    QImage grown(width, height, QImage::Format_RGB32);
    grown.fill(ToQColor(background));
    {
        QPainter copy(&grown);
        copy.drawImage(0, 0, image_);
    }
    image_ = std::move(grown);
    MarkDirty(image_.rect());
}

std::size_t RasterSurface::CachedTextCount() {
    return CurrentFont().texts.size();
}

std::optional<Rgb> RasterSurface::PixelAt(int x, int y) const {
    if (!image_.rect().contains(x, y)) return std::nullopt;
    const QRgb pixel = image_.pixel(x, y);
    return Rgb{static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
               static_cast<std::uint8_t>(qBlue(pixel))};
}

} // namespace mirl
