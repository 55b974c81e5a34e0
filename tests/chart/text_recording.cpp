/*
 * Runs a drawing callback through a real QPainter whose engine discards shapes and pictures and
 * notes where each text lands. The painter reports transform changes to the engine first, and each
 * text item that follows is placed with the last transform kept. Records go straight into the
 * vector that RecordTexts owns and returns, and the overlap check then works on those boxes alone.
 */
#include "text_recording.hpp"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>

#include <cstddef>

namespace mirl {

namespace {

/// A paint engine that keeps the texts and ignores everything else.
class TextRecordingEngine final : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating any, so texts arrive untransformed and
    // the engine has to map them itself.
    explicit TextRecordingEngine(std::vector<DrawnText>& texts)
        : QPaintEngine(QPaintEngine::AllFeatures), texts_(texts) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& changed) override {
        // Other state changes leave the transform as it was, so it holds until the painter next
        // changes it.
        if (changed.state() & QPaintEngine::DirtyTransform) transform_ = changed.transform();
    }
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawTextItem(const QPointF& baseline, const QTextItem& item) override {
        // Text hangs on its baseline: at y = 50 with ascent 12 and descent 3 the box runs from 38
        // to 53. For rotated text, mapRect gives the upright rectangle around the turned box.
        const QRectF box(baseline.x(), baseline.y() - item.ascent(), item.width(),
                         item.ascent() + item.descent());
        texts_.push_back({item.text(), transform_.mapRect(box)});
    }

private:
    std::vector<DrawnText>& texts_;
    QTransform transform_;
};

class TextRecordingDevice final : public QPaintDevice {
public:
    TextRecordingDevice(QSize size, std::vector<DrawnText>& texts) : size_(size), engine_(texts) {}
    ~TextRecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            // Millimetres at 96 dots per inch, 25.4 / 96 in whole numbers: 640 pixels give 169.
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 96; // the resolutions
        }
    }

private:
    QSize size_;
    // Mutable because paintEngine() is const yet must return a pointer the painter can write
    // through.
    mutable TextRecordingEngine engine_;
};

} // namespace

std::vector<DrawnText> RecordTexts(QSize size, const std::function<void(QPainter&)>& draw) {
    std::vector<DrawnText> texts;
    TextRecordingDevice device(size, texts);
    QPainter painter(&device);
    draw(painter);
    painter.end();
    return texts;
}

QString Overlaps(const std::vector<DrawnText>& texts) {
    QString found;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            // Boxes that merely share an edge do not count as overlapping.
            if (texts[i].box.intersects(texts[j].box))
                found += QLatin1Char('"') + texts[i].text + QLatin1String("\" / \"") +
                         texts[j].text + QLatin1String("\"\n");
        }
    }
    return found;
}

} // namespace mirl
