// Draws the picture that the main window shows on its right, "Mirl004a.bmp": the three sectors of
// the market as boxes and the flows of goods, money and work between them as arrows, 329 x 497
// pixels, written as a 24-bit Windows bitmap.
//
// Usage: make-picture <output.bmp>
//
// The flows use the gauges' colours, so the picture reads as a key to the dashboard: goods in the
// inventory maroon, money in the reserve green, work in the hours-per-day blue.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSaveFile>
#include <QString>

#include <array>
#include <cstdio>

namespace {

// The titles are centred on this width, but the boxes, arrows and legend have coordinates of their
// own, so a new size does not move them.
constexpr int kWidth = 329;
constexpr int kHeight = 497;

// Also painted behind the arrow labels, so it has to stay the image's background colour for those
// patches to blend in.
const QColor kPaper{247, 244, 234};
const QColor kInk{36, 38, 46};
const QColor kMutedInk{96, 98, 108};
// The arrows and the legend both take their colours from these three, which keeps the key true to
// the flows.
const QColor kGoods{128, 0, 0};
const QColor kMoney{0, 128, 0};
const QColor kWork{0, 0, 255};

/// The family asked for first; fontconfig falls back to Liberation Sans, which has its metrics.
const QString kFamily = QStringLiteral("Arial");

// Sizes are in pixels, not points, so the text does not grow or shrink with the screen's
// resolution. The cast drops any fraction: 12.9 would give 12.
QFont Font(double pixelSize, bool bold = false, bool italic = false) {
    QFont font(kFamily);
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

/// One sector: its box, its colours and its words.
struct Sector {
    QRectF box;
    QColor fill;
    QColor edge;
    QString title;
    QString role;
    QString stocks;
};

/// Which way a flow runs between the plant (above) and a consumer (below).
enum class Direction { ToConsumer, ToPlant };

/// One flow: a vertical arrow at x between the plant's box and a consumer's box.
struct Flow {
    // The label is drawn to the right of x, so the space up to the next arrow has to hold it.
    double x;
    Direction direction;
    QColor colour;
    QString label;
};

// These two set where the arrows start and end. The consumer boxes follow kConsumerTop, but the
// plant's box has its own numbers (60.5 + 86 = 146.5), so moving its lower edge means changing
// kPlantBottom as well.
constexpr double kPlantBottom = 146;
constexpr double kConsumerTop = 304;

// The order matters: DrawSectors takes entry 0 as the plant and entry 2 as the consumer who lives
// on capital.
const std::array<Sector, 3> kSectors{{
    {QRectF(22.5, 60.5, 284, 86), QColor(222, 232, 246), QColor(58, 84, 130),
     QStringLiteral("PLANT"), QStringLiteral("the producer"),
     QStringLiteral("inventory \u00b7 reserve \u00b7 investment fund")},
    {QRectF(6.5, kConsumerTop + 0.5, 151, 108), QColor(246, 230, 214), QColor(140, 88, 40),
     QStringLiteral("WAGE-INCOME"), QStringLiteral("consumer"),
     QStringLiteral("inventory \u00b7 reserve")},
    {QRectF(171.5, kConsumerTop + 0.5, 151, 108), QColor(236, 224, 244), QColor(104, 70, 140),
     QStringLiteral("CAPITAL-INCOME"), QStringLiteral("consumer"),
     QStringLiteral("inventory \u00b7 reserve")},
}};

// The first four arrows stand over the wage-income box (x from 6.5 to 157.5) and the last three
// over the capital-income box (171.5 to 322.5). The closest are 37 pixels apart; a label starts 4
// to the right of its arrow and the next head reaches 6 to its left, which leaves 27 for the
// label's height. The colours are copied from the constants above, so those must be defined first.
const std::array<Flow, 7> kFlows{{
    {26, Direction::ToConsumer, kGoods, QStringLiteral("goods")},
    {63, Direction::ToPlant, kMoney, QStringLiteral("spending")},
    {100, Direction::ToConsumer, kMoney, QStringLiteral("wages")},
    {137, Direction::ToPlant, kWork, QStringLiteral("work")},
    {192, Direction::ToConsumer, kMoney, QStringLiteral("capital income")},
    {242, Direction::ToPlant, kMoney, QStringLiteral("spending")},
    {292, Direction::ToConsumer, kGoods, QStringLiteral("goods")},
}};

// Centres the text both ways in rect. Text too big for rect is cut off at its edges, so a larger
// font needs a larger rect. The painter keeps this font and pen afterwards, so code that draws
// next sets its own pen.
void DrawCentredText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                     const QColor& colour) {
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, text);
}

void DrawTitle(QPainter& painter) {
    DrawCentredText(painter, QRectF(0, 8, kWidth, 22), QStringLiteral("A TINY CLOSED MARKET"),
                    Font(17, true), kInk);
    DrawCentredText(painter, QRectF(0, 30, kWidth, 16),
                    QStringLiteral("three sectors trade goods, money and work"),
                    Font(11, false, true), kMutedInk);
}

/// A saw-tooth factory with a chimney, standing on `base` with its left foot at `left`.
void DrawFactory(QPainter& painter, double left, double base, const QColor& colour) {
    // y grows downwards, so base - 16 is above the ground. The outline climbs the left wall, makes
    // three roof teeth 8 wide, goes from the last peak straight up the chimney to base - 34, and
    // comes down its right side at left + 29.
    QPolygonF shape;
    shape << QPointF(left, base) << QPointF(left, base - 16) << QPointF(left + 8, base - 24)
          << QPointF(left + 8, base - 16) << QPointF(left + 16, base - 24)
          << QPointF(left + 16, base - 16) << QPointF(left + 24, base - 24)
          << QPointF(left + 24, base - 34) << QPointF(left + 29, base - 34)
          << QPointF(left + 29, base) << QPointF(left, base);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(shape);
    painter.setBrush(QColor(255, 236, 150));
    for (int i = 0; i < 3; ++i) {
        // One window under each tooth, at left + 3, + 11 and + 19.
        painter.drawRect(QRectF(left + 3 + 8 * i, base - 10, 4, 5));
    }
    painter.setBrush(QColor(190, 190, 196));
    // The lower puff ends at base - 36, 2 above the chimney; the upper one reaches base - 47.5,
    // the highest point of the drawing.
    painter.drawEllipse(QPointF(left + 30, base - 39), 3.5, 3);
    painter.drawEllipse(QPointF(left + 35, base - 44), 4.5, 3.5);
}

/// A person: head and shoulders, centred on x, standing on `base`.
void DrawPerson(QPainter& painter, double x, double base, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The head ends at base - 15.5, so a gap of 1.5 parts it from the shoulders at base - 14.
    painter.drawEllipse(QPointF(x, base - 21), 5.5, 5.5);
    QPainterPath body;
    body.moveTo(x - 10, base);
    // The two curves mirror each other and meet level at the neck, so the shoulders are smooth;
    // closing the path draws the flat bottom.
    body.cubicTo(x - 10, base - 10, x - 6, base - 14, x, base - 14);
    body.cubicTo(x + 6, base - 14, x + 10, base - 10, x + 10, base);
    body.closeSubpath();
    painter.drawPath(body);
}

/// A small stack of coins beside a person, for income from capital.
void DrawCoins(QPainter& painter, double x, double base) {
    painter.setPen(QPen(QColor(150, 110, 20), 1));
    painter.setBrush(QColor(236, 196, 70));
    // Stacked from the bottom up: each coin is 5 high but sits only 4 above the last, so it covers
    // the top of the one below.
    for (int i = 0; i < 3; ++i) {
        painter.drawEllipse(QRectF(x, base - 5 - 4 * i, 12, 5));
    }
}

void DrawSector(QPainter& painter, const Sector& sector) {
    painter.setPen(Qt::NoPen);
    // The shadow is a faint black copy of the box, moved by 2.5. It has to come first so that the
    // box covers all but its right and lower rims.
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawRoundedRect(sector.box.translated(2.5, 2.5), 9, 9);
    painter.setBrush(sector.fill);
    painter.setPen(QPen(sector.edge, 2));
    painter.drawRoundedRect(sector.box, 9, 9);
}

void DrawSectors(QPainter& painter) {
    // All boxes are painted before any contents, so neither a fill nor a shadow can cover a
    // drawing or text.
    for (const Sector& sector : kSectors) {
        DrawSector(painter, sector);
    }

    const Sector& plant = kSectors[0];
    DrawFactory(painter, plant.box.left() + 14, plant.box.top() + 52, plant.edge);
    // Keeps 48 pixels free on the left for the factory, so the title and role are centred in the
    // rest of the box, not in the whole.
    const QRectF plantText = plant.box.adjusted(48, 8, -8, 0);
    DrawCentredText(painter, QRectF(plantText.left(), plantText.top(), plantText.width(), 24),
                    plant.title, Font(21, true), plant.edge);
    DrawCentredText(painter, QRectF(plantText.left(), plantText.top() + 24, plantText.width(), 16),
                    plant.role, Font(12, false, true), kMutedInk);
    // This row starts 60 below the box's top, under the factory's foot at 52, so it can use the
    // full width.
    DrawCentredText(painter,
                    QRectF(plant.box.left(), plant.box.bottom() - 26, plant.box.width(), 16),
                    plant.stocks, Font(11), kInk);

    for (std::size_t i = 1; i < kSectors.size(); ++i) {
        const Sector& consumer = kSectors[i];
        const QRectF box = consumer.box;
        // Chosen by position in kSectors, not by the title: it decides between coins and tool, and
        // which line of text is shown.
        const bool livesOnCapital = i == 2;
        DrawCentredText(painter, QRectF(box.left(), box.top() + 6, box.width(), 17), consumer.title,
                        Font(13, true), consumer.edge);
        DrawCentredText(painter, QRectF(box.left(), box.top() + 22, box.width(), 15), consumer.role,
                        Font(12, false, true), kMutedInk);
        const double middle = box.center().x();
        // Set 5 left of the middle to make room for the coins or the tool. The feet are at 66,
        // just above the text row that starts at 68.
        DrawPerson(painter, middle - 5, box.top() + 66, consumer.edge);
        if (livesOnCapital) {
            DrawCoins(painter, middle + 8, box.top() + 66);
        } else {
            // A hammer: a slanting handle, then a thicker head across it. The head's midpoint
            // (middle + 13, top + 50) is the handle's upper end, so the two must be moved
            // together.
            painter.setPen(QPen(consumer.edge, 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(middle + 5, box.top() + 64),
                             QPointF(middle + 13, box.top() + 50));
            painter.setPen(QPen(consumer.edge, 4, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(middle + 8, box.top() + 47),
                             QPointF(middle + 18, box.top() + 53));
        }
        DrawCentredText(painter, QRectF(box.left(), box.top() + 68, box.width(), 16),
                        livesOnCapital ? QStringLiteral("lives on capital income")
                                       : QStringLiteral("lives on wages"),
                        Font(11), kInk);
        DrawCentredText(painter, QRectF(box.left(), box.top() + 85, box.width(), 16),
                        consumer.stocks, Font(11), kMutedInk);
    }
}

// dy is 1 for an arrow pointing down and -1 for one pointing up. The head is 12 wide and its back
// lies 11 behind the tip: a tip at y 299 with dy 1 has its back at 288.
void DrawArrowHead(QPainter& painter, QPointF tip, double dy, const QColor& colour) {
    QPolygonF head;
    head << tip << QPointF(tip.x() - 6, tip.y() - dy * 11)
         << QPointF(tip.x() + 6, tip.y() - dy * 11);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(head);
}

void DrawFlow(QPainter& painter, const Flow& flow) {
    // The 5 pixel gaps keep the arrows off the boxes' borders and shadows; they run between y 151
    // and 299.
    const double top = kPlantBottom + 5;
    const double bottom = kConsumerTop - 5;
    const bool down = flow.direction == Direction::ToConsumer;
    const QPointF tip(flow.x, down ? bottom : top);
    const QPointF tail(flow.x, down ? top : bottom);
    const double dy = down ? 1 : -1;

    painter.setPen(QPen(flow.colour, 3, Qt::SolidLine, Qt::FlatCap));
    // The shaft stops 10 short of the tip, inside the head's 11, so no gap shows between them and
    // the square end of the shaft does not blunt the point.
    painter.drawLine(tail, QPointF(tip.x(), tip.y() - dy * 10));
    DrawArrowHead(painter, tip, dy, flow.colour);

    // The label runs up the arrow's right side, on a patch of paper so it stays clear.
    const QFont font = Font(12, true);
    const QFontMetricsF metrics(font);
    // Measured with the font it is drawn in, plus 4 pixels at each end. A length above 126 would
    // bring the patch level with the arrow's head and paint over its edge.
    const double length = metrics.horizontalAdvance(flow.label) + 8;
    const double thickness = metrics.height();
    // The move and turn below have to be undone by restore, or all that is drawn later would be
    // turned as well.
    painter.save();
    painter.translate(flow.x + 4, (top + bottom) / 2);
    // After this quarter turn, x runs up the picture and y runs to the right. The cell is
    // therefore centred on the arrow's mid-height, 225, and grows rightwards from flow.x + 4.
    painter.rotate(-90);
    const QRectF cell(-length / 2, 0, length, thickness);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPaper);
    painter.drawRect(cell);
    DrawCentredText(painter, cell, flow.label, font, flow.colour);
    painter.restore();
}

void DrawLegend(QPainter& painter) {
    // Leaves the same margin of 6.5 at the left, right and bottom of the picture. The half pixels
    // let the 1-wide border fill whole pixels instead of blurring over two.
    const QRectF box(6.5, 428.5, 316, 62);
    painter.setPen(QPen(QColor(200, 196, 182), 1));
    painter.setBrush(QColor(252, 250, 243));
    painter.drawRoundedRect(box, 7, 7);

    DrawCentredText(painter, QRectF(box.left(), box.top() + 4, box.width(), 16),
                    QStringLiteral("Each arrow points the way its flow goes"),
                    Font(11, false, true), kMutedInk);

    struct Key {
        QColor colour;
        QString text;
    };
    const std::array<Key, 3> keys{{
        {kGoods, QStringLiteral("goods")},
        {kMoney, QStringLiteral("money")},
        {kWork, QStringLiteral("work")},
    }};
    const double y = box.top() + 38;
    // Keys start at 26.5, 126.5 and 226.5. Each takes 92 of its 100 pixels, so the last ends at
    // 318.5, inside the box's right edge at 322.5; a fourth would not fit.
    double x = box.left() + 20;
    for (const Key& key : keys) {
        painter.setPen(QPen(key.colour, 3, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(x, y), QPointF(x + 22, y));
        QPolygonF head;
        // The same size as the flows' heads, but built here because DrawArrowHead points only up
        // or down.
        head << QPointF(x + 33, y) << QPointF(x + 22, y - 6) << QPointF(x + 22, y + 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(key.colour);
        painter.drawPolygon(head);
        DrawCentredText(painter, QRectF(x + 36, y - 9, 56, 18), key.text, Font(13, true),
                        key.colour);
        x += 100;
    }
}

QImage DrawPicture() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the whole of it has to be filled before drawing; the
    // translucent shadows also blend with this colour.
    image.fill(kPaper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawTitle(painter);
    DrawSectors(painter);
    for (const Flow& flow : kFlows) {
        DrawFlow(painter, flow);
    }
    DrawLegend(painter);
    // Ends drawing before the image is read for the conversion to 24 bits per pixel.
    painter.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

int main(int argc, char* argv[]) {
    // QGuiApplication picks its platform when it is constructed, so this has to come first. The
    // offscreen one needs no display; a platform the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Must exist before any text is measured or drawn. It also takes Qt's own options out of argc
    // and argv, so the count below is of what remains.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-picture <output.bmp>\n");
        return 2;
    }
    // Written aside and renamed into place, so a failed run leaves any earlier picture whole.
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    // The order counts: the picture is drawn only once the file is open, and commit runs only
    // after the bitmap is written. If a step fails, the ones after it are skipped and the exit
    // code is 1; wrong usage gives 2.
    if (!file.open(QIODevice::WriteOnly) || !DrawPicture().save(&file, "BMP") || !file.commit()) {
        std::fprintf(stderr, "make-picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
