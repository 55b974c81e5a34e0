#pragma once

#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

namespace mirl {

/// A text a drawing wrote: what it says and the box it takes (its advance across, its ascent
/// and descent down).
struct DrawnText {
    QString text;
    QRectF box;
};

/// The texts `draw` writes on a picture of `size`, in the order written, recorded by a paint
/// device that draws nothing else.
std::vector<DrawnText> RecordTexts(QSize size, const std::function<void(QPainter&)>& draw);

/// The pairs of texts whose boxes overlap, as "a" / "b" lines; empty when none do.
QString Overlaps(const std::vector<DrawnText>& texts);

} // namespace mirl
