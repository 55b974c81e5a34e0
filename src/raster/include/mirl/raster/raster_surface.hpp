#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRawFont>
#include <QRect>
#include <QRegion>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mirl/shell/surface.hpp"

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

    /// The pixels drawn so far, to be shown or saved.
    const QImage& image() const { return image_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    /// The colour of one pixel; outside the image, nothing.
    std::optional<Rgb> PixelAt(int x, int y) const;

    /// Texts of the current font whose layout the surface keeps (it keeps at most
    /// kMaxTextsPerFont of them, laying out again what it dropped).
    std::size_t CachedTextCount();
    static constexpr std::size_t kMaxTextsPerFont = 2048;

    /// The area drawn since the last call, and starts a new one.
    QRegion TakeDirtyRegion() { return std::exchange(dirty_, QRegion{}); }

private:
    struct FontKey {
        std::string name;
        int height;
        friend bool operator<(const FontKey& a, const FontKey& b) {
            return std::tie(a.height, a.name) < std::tie(b.height, b.name);
        }
    };
    /// A text as the font lays it out: its width and, once it has been written, the pixels its
    /// characters ink, relative to the top-left corner of its cell.
    struct TextEntry {
        int width = 0;
        bool inked = false;
        std::vector<QPoint> ink;
        QRect inkBounds;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    /// A glyph of a face at a position whose fractional part is (offsetX, offsetY); its ink is
    /// kept relative to the position's whole part.
    struct GlyphKey {
        quint32 index;
        double offsetX;
        double offsetY;
        friend bool operator<(const GlyphKey& a, const GlyphKey& b) {
            return std::tie(a.index, a.offsetX, a.offsetY) <
                   std::tie(b.index, b.offsetX, b.offsetY);
        }
    };
    struct FaceGlyphs {
        QRawFont face;
        std::map<GlyphKey, std::vector<QPoint>> glyphs;
    };
    struct FontEntry {
        QFont font;
        QFontMetrics metrics;
        std::unordered_map<std::string, TextEntry, TextHash, std::equal_to<>> texts;
        std::vector<FaceGlyphs> faces; // the font's face and any fallback faces its texts used
    };

    FontEntry& CurrentFont();
    TextEntry& Measured(FontEntry& font, std::string_view text);
    TextEntry& Inked(FontEntry& font, std::string_view text);
    void InkByGlyphs(FontEntry& font, TextEntry& entry, const QString& text, bool takeWidth);
    void InkByDrawing(const FontEntry& font, TextEntry& entry, const QString& text);
    const std::vector<QPoint>& GlyphInk(FaceGlyphs& face, const GlyphKey& key);
    void Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
              Rgb colour);
    void MarkDirty(const QRect& rect);

    QImage image_;
    QImage scratch_; // where a text is written once to find its ink
    Rgb brush_{kWhite};
    std::string fontName_ = "Arial";
    int fontHeight_ = -11;
    FontEntry* font_ = nullptr; // current font, from fonts_
    std::map<FontKey, FontEntry> fonts_;
    int penX_ = 0;
    int penY_ = 0;
    QRegion dirty_; // kept as separate rectangles, so a repaint touches only what changed
};

} // namespace mirl
