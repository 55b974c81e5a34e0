/*
 * Places text by an anchor and an alignment, drawing it through the painter directly or, when a
 * cache is given, from static texts already laid out. SetFont moves font, key, metrics and painter
 * together, because Draw measures with the first three and paints with the last.
 */
#include "mirl/chart/text_drawer.hpp"

#include <QPainter>

namespace mirl {

const QStaticText& TextCache::Get(const QFont& font, const QString& fontKey, const QString& text) {
    // The newline parts font key and text: "ab" + "c" and "a" + "bc" would otherwise share an
    // entry.
    const QString key = fontKey + QLatin1Char('\n') + text;
    auto found = texts_.find(key);
    if (found == texts_.end()) {
        // A scrolling time axis brings new labels all the time: start again now and then.
        if (texts_.size() >= kMaxTexts) texts_.clear();
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font);
        found = texts_.insert(key, laidOut);
    }
    // Points into the cache, so use it before the next Get, which may clear or insert.
    return found.value();
}

TextDrawer::TextDrawer(QPainter& painter, TextCache* cache)
    : painter_(painter), cache_(cache), font_(painter.font()), fontKey_(font_.key()),
      metrics_(font_) {}

void TextDrawer::SetFont(const QFont& font) {
    font_ = font;
    fontKey_ = font.key();
    metrics_ = QFontMetricsF(font_);
    painter_.setFont(font_);
}

double TextDrawer::Width(const QString& text) {
    if (cache_ != nullptr) return cache_->Get(font_, fontKey_, text).size().width();
    return metrics_.horizontalAdvance(text);
}

void TextDrawer::Draw(const QString& text, QPointF anchor, Qt::Alignment alignment) {
    const double width = Width(text);
    double left = anchor.x();
    if (alignment & Qt::AlignRight)
        left -= width;
    else if (alignment & Qt::AlignHCenter)
        left -= width / 2;
    double top = anchor.y();
    if (alignment & Qt::AlignBottom)
        top -= Height();
    else if (alignment & Qt::AlignVCenter)
        top -= Height() / 2;

    // Static text is placed by its top left corner, plain text by its baseline, hence the ascent.
    if (cache_ != nullptr)
        painter_.drawStaticText(QPointF(left, top), cache_->Get(font_, fontKey_, text));
    else
        painter_.drawText(QPointF(left, top + metrics_.ascent()), text);
}

} // namespace mirl
