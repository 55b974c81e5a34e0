// The picture control loading a bitmap file: the picture drawn at (0, 0) unscaled and cut at the
// control's size over white, and every kind of bad file turned away with its message, leaving the
// control white.
#include "mirl/platform/picture_box.hpp"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "mirl/platform/bitmap_file.hpp"

namespace mirl::test {
namespace {

constexpr int kBoxWidth = 329;
constexpr int kBoxHeight = 497;
const QRgb kWhitePixel = qRgb(255, 255, 255);

QRgb PatternAt(int x, int y) {
    return qRgb(x % 256, y % 256, (7 * x + 3 * y) % 256);
}

void PutU16(QByteArray& bytes, std::uint32_t value) {
    bytes.append(static_cast<char>(value & 0xff));
    bytes.append(static_cast<char>((value >> 8) & 0xff));
}

void PutU32(QByteArray& bytes, std::uint32_t value) {
    PutU16(bytes, value & 0xffff);
    PutU16(bytes, value >> 16);
}

struct BitmapHeader {
    std::int32_t width = 10;
    std::int32_t height = 10; // negative: top-down
    std::uint32_t bitCount = 24;
    std::uint32_t compression = 0;
};

/// A Windows bitmap file of 24-bit pixels in PatternAt's colours, with a 40-byte info header.
/// `header` may declare what the pixels do not hold; the pixels follow the real size `pixels`.
QByteArray BitmapFile(const BitmapHeader& header, QSize pixels) {
    const int stride = (pixels.width() * 3 + 3) / 4 * 4;
    const auto imageSize = static_cast<std::uint32_t>(stride * pixels.height());
    QByteArray bytes("BM");
    PutU32(bytes, 14 + 40 + imageSize);
    PutU32(bytes, 0);
    PutU32(bytes, 14 + 40);
    PutU32(bytes, 40);
    PutU32(bytes, static_cast<std::uint32_t>(header.width));
    PutU32(bytes, static_cast<std::uint32_t>(header.height));
    PutU16(bytes, 1);
    PutU16(bytes, header.bitCount);
    PutU32(bytes, header.compression);
    PutU32(bytes, imageSize);
    PutU32(bytes, 2835);
    PutU32(bytes, 2835);
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    const bool topDown = header.height < 0;
    for (int row = 0; row < pixels.height(); ++row) {
        const int y = topDown ? row : pixels.height() - 1 - row;
        QByteArray line;
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb colour = PatternAt(x, y);
            line.append(static_cast<char>(qBlue(colour)));
            line.append(static_cast<char>(qGreen(colour)));
            line.append(static_cast<char>(qRed(colour)));
        }
        line.append(QByteArray(stride - line.size(), '\0'));
        bytes.append(line);
    }
    return bytes;
}

QByteArray ValidBitmap(int width, int height) {
    return BitmapFile({width, height}, QSize(width, std::abs(height)));
}

struct LoadCase {
    const char* what;
    std::function<void(const QString& path)> make; // empty: no file at all
    const char* message;                           // empty: loads without an error
    QSize covered;                                 // the part of the box the picture covers
};

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::function<void(const QString&)> Writes(QByteArray bytes) {
    return [bytes](const QString& path) { Write(path, bytes); };
}

const LoadCase kLoadCases[] = {
    {"missing file", nullptr, "Cannot open file ", {}},
    {"a folder of that name",
     [](const QString& path) { QDir().mkdir(path); },
     "Cannot open file ",
     {}},
    {"empty file", Writes(QByteArray()), "", {}},
    {"5 bytes", Writes(QByteArray("BM\1\2\3")), "Stream read error", {}},
    {"13 bytes", Writes(ValidBitmap(10, 10).left(13)), "Stream read error", {}},
    {"14 bytes not starting with BM",
     Writes(QByteArray("XX") + QByteArray(12, '\0')),
     "Bitmap image is not valid",
     {}},
    {"a file header alone", Writes(ValidBitmap(10, 10).left(14)), "Stream read error", {}},
    {"a truncated info header", Writes(ValidBitmap(10, 10).left(14 + 20)), "Stream read error", {}},
    {"truncated pixels", Writes(ValidBitmap(10, 10).left(14 + 40 + 100)), "Stream read error", {}},
    {"huge dimensions",
     Writes(BitmapFile({100000, 100000}, QSize(1, 1))),
     "Bitmap image is not valid",
     {}},
    {"too many pixels within the side limit",
     Writes(BitmapFile({30000, 30000}, QSize(1, 1))),
     "Bitmap image is not valid",
     {}},
    {"zero width", Writes(BitmapFile({0, 10}, QSize(0, 10))), "Bitmap image is not valid", {}},
    {"seven bits a pixel",
     Writes(BitmapFile({10, 10, 7}, QSize(10, 10))),
     "Bitmap image is not valid",
     {}},
    {"an unknown compression",
     Writes(BitmapFile({10, 10, 24, 9}, QSize(10, 10))),
     "Bitmap image is not valid",
     {}},
    {"a valid 10 x 10 picture", Writes(ValidBitmap(10, 10)), "", {10, 10}},
    {"a valid top-down picture", Writes(ValidBitmap(20, -12)), "", {20, 12}},
    {"exactly the box's size",
     Writes(ValidBitmap(kBoxWidth, kBoxHeight)),
     "",
     {kBoxWidth, kBoxHeight}},
    {"a larger picture, cut", Writes(ValidBitmap(400, 600)), "", {kBoxWidth, kBoxHeight}},
};

TEST(PictureBoxLoad, DrawsTheFileOverWhiteOrReportsWhyItCannot) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int index = 0;
    for (const LoadCase& c : kLoadCases) {
        const QString path = folder.filePath(QStringLiteral("case%1.bmp").arg(index++));
        if (c.make) c.make(path);
        PictureBox box(kBoxWidth, kBoxHeight);
        std::string message;
        try {
            box.LoadFromFile(path);
        } catch (const BitmapFileError& error) {
            message = error.what();
        }
        std::string expected = c.message;
        if (expected == "Cannot open file ") expected += path.toStdString();
        EXPECT_EQ(message, expected) << c.what;

        const QImage& image = box.image();
        ASSERT_EQ(image.size(), QSize(kBoxWidth, kBoxHeight)) << c.what;
        const QSize covered = c.covered;
        const QPoint samples[] = {
            {0, 0},
            {covered.width() - 1, covered.height() - 1},
            {covered.width(), 0},
            {0, covered.height()},
            {covered.width() / 2, covered.height() / 3},
            {kBoxWidth - 1, kBoxHeight - 1},
        };
        for (const QPoint p : samples) {
            if (!image.rect().contains(p)) continue;
            const bool inPicture = p.x() < covered.width() && p.y() < covered.height();
            EXPECT_EQ(image.pixel(p), inPicture ? PatternAt(p.x(), p.y()) : kWhitePixel)
                << c.what << " at " << p.x() << "," << p.y();
        }
    }
}

TEST(PictureBoxLoad, AFailedLoadLeavesWhiteWhereAnEarlierPictureWas) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Mirl004a.bmp"));
    Write(path, ValidBitmap(10, 10));
    PictureBox box(kBoxWidth, kBoxHeight);
    box.LoadFromFile(path);
    ASSERT_EQ(box.image().pixel(5, 5), PatternAt(5, 5));
    Write(path, QByteArray("XX") + QByteArray(20, '\0'));
    EXPECT_THROW(box.LoadFromFile(path), BitmapFileError);
    EXPECT_EQ(box.image().pixel(5, 5), kWhitePixel);
}

TEST(PictureBoxLoad, ReadsTheFileWithoutChangingIt) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Mirl004a.bmp"));
    const QByteArray bytes = ValidBitmap(10, 10);
    Write(path, bytes);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    PictureBox box(kBoxWidth, kBoxHeight);
    box.LoadFromFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

} // namespace
} // namespace mirl::test
