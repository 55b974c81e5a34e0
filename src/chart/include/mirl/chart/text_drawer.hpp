#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPointF>
#include <QSizeF>
#include <QStaticText>
#include <QString>

class QPainter;

namespace mirl {

/// Texts laid out once and kept, for a chart drawn again and again: a live chart writes the
/// same few dozen labels at every update, and laying a text out costs far more than drawing it.
class TextCache {
public:
    /// The text in `font`, laid out on first use; `fontKey` is font.key(), which takes a while
    /// to work out.
    const QStaticText& Get(const QFont& font, const QString& fontKey, const QString& text);
    void Clear() { texts_.clear(); }

private:
    static constexpr qsizetype kMaxTexts = 1000;
    QHash<QString, QStaticText> texts_; // key: the font's key, a newline, the text
};

/// Writes texts placed by an anchor point and an alignment, straight through the painter or
/// through a TextCache.
class TextDrawer {
public:
    /// Draws on `painter`; `cache` may be null.
    TextDrawer(QPainter& painter, TextCache* cache);

    void SetFont(const QFont& font);
    double Width(const QString& text);
    double Height() const { return metrics_.height(); }

    /// Writes `text` so that `anchor` is at the side or middle `alignment` names (left, right or
    /// horizontal centre; top, bottom or vertical centre), in the painter's pen colour.
    void Draw(const QString& text, QPointF anchor, Qt::Alignment alignment);

private:
    QPainter& painter_;
    TextCache* cache_;
    QFont font_;
    QString fontKey_;
    QFontMetricsF metrics_;
};

} // namespace mirl
