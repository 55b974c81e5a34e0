// The raster surface keeps every text it has laid out and, from then on, copies its pixels: the
// result must be exactly what QPainter::drawText gives, for the dashboard's texts and for texts
// with kerning, fallback faces and control characters, first time and every time after, also
// where a text is cut by the image's edge.
#include "mirl/raster/raster_surface.hpp"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mirl/dashboard/number_text.hpp"

namespace mirl {
namespace {

constexpr Rgb kCanvas{255, 0, 255};
constexpr Rgb kBrush{200, 200, 200};

QFont ReferenceFont(int height) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::abs(height));
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

/// What the surface must show: the cell in the brush colour, then the text in black.
void ReferenceTextOut(QImage& image, int height, int x, int y, const std::string& text) {
    const QFont font = ReferenceFont(height);
    const QFontMetrics metrics(font);
    const QString qtext = QString::fromStdString(text);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.fillRect(
        QRect(x, y, metrics.horizontalAdvance(qtext), metrics.ascent() + metrics.descent()),
        QColor(kBrush.r, kBrush.g, kBrush.b));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(x, y + metrics.ascent(), qtext);
}

std::vector<std::string> Corpus() {
    std::vector<std::string> texts = {
        "Inventory",
        "Reserve",
        "Inv Fund",
        "Price",
        "Income",
        "hours/day",
        "  Days: 0.001Yk = Yw x 1.10",
        "  Days: 10.001Yk = Yw x 13,10",
        "  Days: 111.111Yk = Yw x 11.11",
        "AVATAR Type",
        "11.0",
        " 11.0 ",
        "111",
        "x11",
        "Yw",
        "fi fl ff",
        "caf\u00e9 \u4e2d\u6587 \u00c5",
        "tab\there",
        "line\nbreak",
        " ",
        "",
    };
    for (int i = 0; i < 40; ++i) {
        const double value = -3.3 + 0.0173 * i * i * i; // -3.3 up to about 1000
        texts.push_back(FormatFixed(value, 5, 1));
        texts.push_back(FormatFixed(value, 5, 1) + " ");
    }
    return texts;
}

TEST(RasterTextTest, TextsLookAsQtDrawsThem) {
    const std::vector<std::string> texts = Corpus();
    for (const int height : {-7, -8, -9, -11, -12}) {
        RasterSurface surface(400, 80, kCanvas);
        surface.SetFontName("Arial");
        surface.SetFontHeight(height);
        surface.SetBrushColour(kBrush);
        const QFontMetrics metrics(ReferenceFont(height));
        for (const std::string& text : texts) {
            EXPECT_EQ(surface.TextWidth(text),
                      metrics.horizontalAdvance(QString::fromStdString(text)))
                << "height " << height << " '" << text << "'";
            // First write, a second one elsewhere (copied), one cut by each edge.
            for (const auto& [x, y] :
                 {std::pair{10, 10}, std::pair{150, 40}, std::pair{-7, 70}, std::pair{380, -5}}) {
                QImage expected = surface.image().copy();
                ReferenceTextOut(expected, height, x, y, text);
                surface.TextOut(x, y, text);
                ASSERT_EQ(surface.image(), expected)
                    << "height " << height << " '" << text << "' at " << x << "," << y;
            }
        }
    }
}

// A run shows ever new numbers: the surface keeps the layouts of a bounded number of texts per
// font, drops them all when full, and a text laid out again after that looks as it did.
TEST(RasterTextTest, TheTextCacheStaysBoundedAndTextsLookTheSameAfterItEmpties) {
    const std::vector<std::string> texts = Corpus();
    RasterSurface surface(400, 80, kCanvas);
    surface.SetFontName("Arial");
    surface.SetFontHeight(-7);
    surface.SetBrushColour(kBrush);
    const QFontMetrics metrics(ReferenceFont(-7));
    std::size_t largest = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 1500; ++i) {
            const std::string number = FormatFixed(i * 0.1 + round * 1000, 5, 1);
            if (i % 2 == 0) {
                surface.TextOut(10, 10, number);
            } else {
                EXPECT_EQ(surface.TextWidth(number),
                          metrics.horizontalAdvance(QString::fromStdString(number)));
            }
            largest = std::max(largest, surface.CachedTextCount());
        }
        for (const std::string& text : texts) {
            QImage expected = surface.image().copy();
            ReferenceTextOut(expected, -7, 150, 40, text);
            surface.TextOut(150, 40, text);
            ASSERT_EQ(surface.image(), expected) << "round " << round << " '" << text << "'";
        }
    }
    EXPECT_LE(largest, RasterSurface::kMaxTextsPerFont);
    EXPECT_GT(largest, RasterSurface::kMaxTextsPerFont / 2) << "the cache keeps texts";
}

} // namespace
} // namespace mirl
