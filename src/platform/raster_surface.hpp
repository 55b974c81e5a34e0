#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/surface.hpp"

namespace mirl {

/// A Surface that draws into an image: the window shows it beneath its controls, and tests and
/// the headless runner read its pixels. Text is drawn without anti-aliasing, so every pixel is
/// either the cell's background or the text colour.
class RasterSurface final : public Surface {
public:
    /// A surface of the given size, filled with `background`.
    RasterSurface(int width, int height, Rgb background);
    ~RasterSurface() override;
    RasterSurface(const RasterSurface&) = delete;
    RasterSurface& operator=(const RasterSurface&) = delete;

    void SetBrushColour(Rgb colour) override;
    Rgb BrushColour() const override { return brush_; }
    void FillRect(int left, int top, int right, int bottom) override;
    void SetFontName(std::string_view name) override;
    void SetFontHeight(int height) override;
    int TextWidth(std::string_view text) override;
    void TextOut(int x, int y, std::string_view text) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;

    /// Grows (or shrinks) the image to the given size, keeping the pixels it holds; new pixels
    /// take `background`.
    void Resize(int width, int height, Rgb background);

    /// The pixels drawn so far (ends any drawing under way, so the image can be shown or saved).
    const QImage& image() const;
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    /// The colour of one pixel; outside the image, nothing.
    std::optional<Rgb> PixelAt(int x, int y) const;

    /// The area drawn since the last call, and starts a new one.
    QRect TakeDirtyRect() { return std::exchange(dirty_, QRect{}); }

private:
    struct FontKey {
        QString name;
        int height;
        friend bool operator<(const FontKey& a, const FontKey& b) {
            return std::tie(a.height, a.name) < std::tie(b.height, b.name);
        }
    };
    struct FontEntry {
        QFont font;
        QFontMetrics metrics;
    };

    QPainter& Painter();
    void EndPainting() const;
    const FontEntry& CurrentFont();
    void MarkDirty(const QRect& rect);

    QImage image_;
    mutable std::unique_ptr<QPainter> painter_;
    Rgb brush_{kWhite};
    QString fontName_ = QStringLiteral("Arial");
    int fontHeight_ = -11;
    const FontEntry* font_ = nullptr; // current font, from fonts_
    std::map<FontKey, FontEntry> fonts_;
    int penX_ = 0;
    int penY_ = 0;
    QRect dirty_;
};

} // namespace mirl
