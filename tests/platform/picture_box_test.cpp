// The picture control loading a bitmap file: the picture drawn at (0, 0) unscaled and cut at the
// control's size over white, and every kind of bad file turned away with its message, leaving the
// control white. The files are built here, part by part, so that each case can say exactly what
// its headers, colour table and pixel data hold: every pixel layout the loader reads, and files
// whose headers promise what their data does not hold.
#include "mirl/platform/picture_box.hpp"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mirl/platform/bitmap_file.hpp"

namespace mirl::test {
namespace {

// Builds bitmap files in memory, writes them to a temporary folder, loads them and compares the
// error message and the resulting pixels with what each case expects. A BitmapParts value goes
// through BitmapBytes, its pixel bytes coming from PackRows or from RLE bytes written by hand;
// PatternFile and Rle are shorthands for common shapes. The first table samples a few points of
// the control, the second goes through CheckPictureCase and compares the whole picture. Expected
// colours come from the same functions that fill the files, PatternAt and PaletteColour, so a
// change to either moves both sides together.
constexpr int kBoxWidth = 329;
constexpr int kBoxHeight = 497;
// qRgb sets the alpha byte to 255, so these values can be compared as whole numbers with opaque
// image pixels.
const QRgb kWhitePixel = qRgb(255, 255, 255);
const QRgb kBlackPixel = qRgb(0, 0, 0);

// These go into the compression field unchanged. The 12-byte header has no such field, so
// BitmapBytes drops the value there.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

// The colour depends on both coordinates, so a shifted, flipped or transposed picture gives wrong
// samples. Inside the box it is never white: red and green are both 255 only at (255, 255), where
// blue is (1785 + 765) % 256 = 246. A white pixel there therefore means that nothing was drawn.
// Coordinates must not be negative, or the remainders would be too.
QRgb PatternAt(int x, int y) {
    return qRgb(x % 256, y % 256, (7 * x + 3 * y) % 256);
}

/// Colour number `index` of the colour tables below: all 256 different.
QRgb PaletteColour(std::uint32_t index) {
    // Black is not among these colours: red is 0 only for index 0, whose green is 255. A black
    // pixel in a loaded picture can therefore only stand for an index beyond the table. Index 128
    // gives (128, 127, 128), since 128 * 37 = 4736 and 4736 % 256 = 128.
    return qRgb(static_cast<int>(index), static_cast<int>(255 - index),
                static_cast<int>(index * 37 % 256));
}

// The table's length is independent of the bit count, so a case can ask for one that is too short
// or too long for its pixels.
std::vector<QRgb> Palette(std::uint32_t entries) {
    std::vector<QRgb> colours;
    for (std::uint32_t i = 0; i < entries; ++i)
        colours.push_back(PaletteColour(i));
    return colours;
}

// Low byte first, as bitmap headers are stored. Bits above the lowest 16 are dropped, which is how
// a 32-bit width or height is narrowed for the 12-byte header.
void PutU16(QByteArray& bytes, std::uint32_t value) {
    bytes.append(static_cast<char>(value & 0xff));
    bytes.append(static_cast<char>((value >> 8) & 0xff));
}

// The low half comes first, so 100000 (0x000186a0) becomes a0 86 01 00. A negative height cast to
// unsigned keeps its two's complement bits, so -2 is written as fe ff ff ff.
void PutU32(QByteArray& bytes, std::uint32_t value) {
    PutU16(bytes, value & 0xffff);
    PutU16(bytes, value >> 16);
}

/// The parts of a bitmap file; BitmapBytes lays them out in order, with the offsets and sizes
/// its headers need.
struct BitmapParts {
    // Designated initialisers must name these fields in the order they are declared, so moving a
    // field breaks the cases that set it together with its neighbours. A field left out keeps its
    // default, which makes the plainest file one uncompressed 24-bit pixel, bottom-up.
    std::uint32_t infoSize = 40; // 12: the OS/2 1.x header, 16-bit sizes and 3-byte colours
    std::int32_t width = 1;
    std::int32_t height = 1; // negative: top-down
    std::uint32_t bitCount = 24;
    std::uint32_t compression = kRgb;
    // Written as given and not checked against the palette's length, so a case can declare 300
    // colours and supply 256. Zero declares no count.
    std::uint32_t colorsUsed = 0;
    std::vector<QRgb> palette{};
    std::vector<std::uint32_t> masks{}; // inside an info header longer than 40 bytes, else after it
    QByteArray pixels{};                // rows, or RLE data
    std::optional<std::uint32_t> pixelOffset{}; // where the pixels start, if not after the palette
};

QByteArray BitmapBytes(const BitmapParts& parts) {
    QByteArray info;
    PutU32(info, parts.infoSize);
    // This layout has no room for compression or a colour count, so those two fields have no
    // effect on a 12-byte header.
    if (parts.infoSize == 12) {
        PutU16(info, static_cast<std::uint32_t>(parts.width));
        PutU16(info, static_cast<std::uint32_t>(parts.height));
        PutU16(info, 1);
        PutU16(info, parts.bitCount);
    } else {
        PutU32(info, static_cast<std::uint32_t>(parts.width));
        PutU32(info, static_cast<std::uint32_t>(parts.height));
        PutU16(info, 1);
        PutU16(info, parts.bitCount);
        PutU32(info, parts.compression);
        // The size of the data really supplied, whatever the width and height claim. Pixel data
        // shortened before this call thus agrees with its header, while a finished file cut with
        // left() promises more than it holds.
        PutU32(info, static_cast<std::uint32_t>(parts.pixels.size()));
        PutU32(info, 2835);
        PutU32(info, 2835);
        PutU32(info, parts.colorsUsed);
        PutU32(info, 0);
    }
    // Masks come before the padding below. With a 40-byte header they land after it, at bytes 40
    // to 51 of the info block; with a 108-byte header the same position lies inside it.
    for (const std::uint32_t mask : parts.masks)
        PutU32(info, mask);
    // Fills a longer header with zeros up to its declared size. With 108 bytes and four masks, 40
    // + 16 = 56 bytes are written and 52 zeros follow. Nothing is added when the block is already
    // long enough, as with 40 bytes and three masks.
    if (info.size() < parts.infoSize) info.append(QByteArray(parts.infoSize - info.size(), '\0'));
    for (const QRgb colour : parts.palette) {
        // Colours are stored blue, green, red, the reverse of qRgb's arguments. The fourth byte
        // exists only with the longer headers, so 256 colours take 1024 bytes there and 768 after
        // a 12-byte header.
        info.append(static_cast<char>(qBlue(colour)));
        info.append(static_cast<char>(qGreen(colour)));
        info.append(static_cast<char>(qRed(colour)));
        if (parts.infoSize != 12) info.append('\0');
    }
    // The file header is 14 bytes: the two letters and the three 32-bit values below. This sum is
    // therefore where the pixels really start, 54 for a 24-bit file with a 40-byte header and no
    // masks or colours.
    const auto headers = static_cast<std::uint32_t>(14 + info.size());
    QByteArray bytes("BM");
    PutU32(bytes, headers + static_cast<std::uint32_t>(parts.pixels.size()));
    PutU32(bytes, 0);
    // An explicit offset changes only what the header says; the pixels still follow the colour
    // table. That is how a case points the loader into the table.
    PutU32(bytes, parts.pixelOffset.value_or(headers));
    return bytes + info + parts.pixels;
}

/// Pixel values, top row first.
using Values = std::vector<std::vector<std::uint32_t>>;

/// `values` as a file's pixel rows: `bitCount` bits a pixel (the first pixel in the high bits of
/// a byte below 8 bits, little-endian from 8 up), each row padded to 4 bytes, bottom row first
/// unless `topDown`.
QByteArray PackRows(std::uint32_t bitCount, const Values& values, bool topDown = false) {
    QByteArray bytes;
    const std::size_t height = values.size();
    for (std::size_t row = 0; row < height; ++row) {
        // A bottom-up file starts with the last entry of `values`: with three rows, row 0 of the
        // file takes values[2].
        const std::vector<std::uint32_t>& line = values[topDown ? row : height - 1 - row];
        QByteArray packed;
        // Collects pixels narrower than a byte. Both counters start afresh on each row, since a
        // row begins on a byte of its own.
        std::uint32_t pending = 0;
        std::uint32_t pendingBits = 0;
        for (const std::uint32_t value : line) {
            // Writes the whole bytes of a value, lowest first, so 0x112233 at 24 bits becomes 33
            // 22 11, which is blue, green, red. Value bits above `bitCount` are left out.
            if (bitCount >= 8) {
                for (std::uint32_t shift = 0; shift < bitCount; shift += 8)
                    packed.append(static_cast<char>((value >> shift) & 0xff));
                continue;
            }
            // The shift binds tighter than the OR, so earlier pixels move up and the new one takes
            // the low bits. A value must fit in `bitCount` bits or it would overwrite its
            // neighbour, and the count must divide 8 for the test below to be met exactly.
            pending = pending << bitCount | value;
            pendingBits += bitCount;
            if (pendingBits == 8) {
                packed.append(static_cast<char>(pending));
                pending = pendingBits = 0;
            }
        }
        // Moves a part-filled byte up so that its first pixel is in the high bits. Ten 1-bit
        // pixels 0101100101 give 0x59 and then two left-over bits 01, which become 0x40.
        if (pendingBits > 0) packed.append(static_cast<char>(pending << (8 - pendingBits)));
        // Five 4-bit pixels take 3 bytes and get one zero; ten 24-bit pixels take 30 bytes and get
        // two. A row that already ends on a multiple of 4, or is empty, gets none.
        while (packed.size() % 4 != 0)
            packed.append('\0');
        bytes += packed;
    }
    return bytes;
}

// Takes ints so that values above 127 can be written in a braced list without a narrowing error;
// each is cut to its low byte.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

/// A picture as the loaded image should hold it, top row first.
using Colours = std::vector<std::vector<QRgb>>;

/// `indices` in the first `entries` colours of PaletteColour; black beyond them.
Colours Coloured(const Values& indices, std::uint32_t entries) {
    // The limit is passed separately from the table in the file, since the two can differ: a 4-bit
    // file with 20 colours is expected to use 16 of them.
    Colours colours;
    for (const auto& line : indices) {
        colours.emplace_back();
        for (const std::uint32_t index : line)
            colours.back().push_back(index < entries ? PaletteColour(index) : kBlackPixel);
    }
    return colours;
}

/// Pixel values of 24 or 32 bits as colours: 0x00RRGGBB, the top byte ignored.
Colours Opaque(const Values& values) {
    // Setting the alpha byte gives the form qRgb produces, so 0x12345678 becomes 0xff345678 and
    // compares equal to an opaque pixel.
    Colours colours;
    for (const auto& line : values) {
        colours.emplace_back();
        for (const std::uint32_t value : line)
            colours.back().push_back(value | 0xff000000u);
    }
    return colours;
}

/// A Windows bitmap file of 24-bit pixels in PatternAt's colours, with a 40-byte info header.
/// `header` may declare what the pixels do not hold; the pixels follow the real size `pixels`.
struct PatternHeader {
    std::int32_t width = 10;
    std::int32_t height = 10; // negative: top-down
    std::uint32_t bitCount = 24;
    std::uint32_t compression = kRgb;
};

// Rows are packed at 24 bits whatever `header.bitCount` says, so a header of 7 bits stands over
// ordinary 24-bit data. Row order does follow the header: a negative height stores row 0 first. A
// width of 0 gives rows without any bytes.
QByteArray PatternFile(const PatternHeader& header, QSize pixels) {
    Values values(static_cast<std::size_t>(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            values[static_cast<std::size_t>(y)].push_back(PatternAt(x, y) & 0xffffff);
    return BitmapBytes({.width = header.width,
                        .height = header.height,
                        .bitCount = header.bitCount,
                        .compression = header.compression,
                        .pixels = PackRows(24, values, header.height < 0)});
}

QByteArray ValidBitmap(int width, int height) {
    // A top-down file is asked for with a negative height, which stays in the header while the
    // pixel rows are made from its absolute value.
    return PatternFile({width, height}, QSize(width, std::abs(height)));
}

// Returns void because the fatal ASSERT macros need it. A failure leaves only this function: the
// test is marked failed, but its caller carries on. The file is closed, and its data flushed, when
// `file` goes out of scope.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The bytes are captured by value, because the returned function runs much later, when the test
// reaches its case.
std::function<void(const QString&)> Writes(QByteArray bytes) {
    return [bytes](const QString& path) { Write(path, bytes); };
}

// `covered` is left at QSize() where nothing is drawn, and that is -1 by -1, not 0 by 0. The
// sampling in the test relies on this.
struct LoadCase {
    const char* what;
    std::function<void(const QString& path)> make; // empty: no file at all
    const char* message;                           // empty: loads without an error
    QSize covered;                                 // the part of the box the picture covers
};

// A 10 x 10 file has 54 header bytes and rows of 32, 374 in all, so the cuts at 13, 14, 34 and 154
// bytes fall in the file header, right after it, in the info header and in the fourth pixel row.
// The oversized pictures hold a single pixel: expecting \"not valid\" rather than a read error
// means their dimensions must be refused before the pixels are read. An empty file counts as a
// load without error that draws nothing.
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
     Writes(PatternFile({100000, 100000}, QSize(1, 1))),
     "Bitmap image is not valid",
     {}},
    {"too many pixels within the side limit",
     Writes(PatternFile({30000, 30000}, QSize(1, 1))),
     "Bitmap image is not valid",
     {}},
    {"zero width", Writes(PatternFile({0, 10}, QSize(0, 10))), "Bitmap image is not valid", {}},
    {"seven bits a pixel",
     Writes(PatternFile({10, 10, 7}, QSize(10, 10))),
     "Bitmap image is not valid",
     {}},
    {"an unknown compression",
     Writes(PatternFile({10, 10, 24, 9}, QSize(10, 10))),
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
        // A new name for each case keeps the missing file truly missing and the folder from
        // standing in the way of a later file.
        const QString path = folder.filePath(QStringLiteral("case%1.bmp").arg(index++));
        // An empty function must not be called, as std::function would throw; skipping it leaves
        // the path unused.
        if (c.make) c.make(path);
        PictureBox box(kBoxWidth, kBoxHeight);
        std::string message;
        // Just this error type is caught, so an exception of another type fails the test instead
        // of passing for a message.
        try {
            box.LoadFromFile(path);
        } catch (const BitmapFileError& error) {
            message = error.what();
        }
        std::string expected = c.message;
        // The message ends with the path, which is known only here, so the table holds the fixed
        // part and the rest is added.
        if (expected == "Cannot open file ") expected += path.toStdString();
        EXPECT_EQ(message, expected) << c.what;

        const QImage& image = box.image();
        ASSERT_EQ(image.size(), QSize(kBoxWidth, kBoxHeight)) << c.what;
        const QSize covered = c.covered;
        // For a 10 x 10 picture these are its first and last pixels, the first one past its right
        // and its bottom edge, (5, 3) inside it and the box's far corner. With nothing drawn, the
        // size of -1 by -1 gives (-2, -2), (-1, 0) and (0, -1), which are skipped below, and (0,
        // 0) for the fifth point.
        const QPoint samples[] = {
            {0, 0},
            {covered.width() - 1, covered.height() - 1},
            {covered.width(), 0},
            {0, covered.height()},
            {covered.width() / 2, covered.height() / 3},
            {kBoxWidth - 1, kBoxHeight - 1},
        };
        for (const QPoint p : samples) {
            // A picture that fills the box also puts its points past the edge outside the image,
            // where there is no pixel to read.
            if (!image.rect().contains(p)) continue;
            // With a covered size of -1 by -1 no point passes, so white is expected at (0, 0) too.
            const bool inPicture = p.x() < covered.width() && p.y() < covered.height();
            EXPECT_EQ(image.pixel(p), inPicture ? PatternAt(p.x(), p.y()) : kWhitePixel)
                << c.what << " at " << p.x() << "," << p.y();
        }
    }
}

// Every pixel layout a bitmap file may have, and files whose headers, colour tables or RLE data
// do not add up. Whatever the file says, the loaded picture is plain RGB32 and every pixel of it
// is one the file defines: an index beyond the colour table is black, a pixel that RLE data skips
// takes colour 0, and RLE data that ends before the picture does is refused.
struct PictureCase {
    // `pixels` must have at least one row when `message` is empty, because CheckPictureCase reads
    // its size from the first row.
    const char* what;
    QByteArray file;
    const char* message; // empty: loads without an error
    Colours pixels;      // the picture it loads
};

// Listed top row first, while the RLE data starts with the bottom row. The zeros in the two upper
// rows are pixels the data never sets: four after the 3 and two before the run of 2.
const Values kRle8Indices = {{3, 0, 0, 0, 0}, {0, 0, 2, 2, 2}, {1, 1, 2, 3, 4}};
// Bottom row: a run of two, three pixels as they are; next row: skip two, a run of three;
// top row: one pixel, then the end of the picture.
const QByteArray kRle8Data = Bytes({2, 1, 0, 3, 2, 3, 4, 0, 0, 0, //
                                    0, 2, 2, 0, 3, 2, 0, 0,       //
                                    1, 3, 0, 1});

// The run byte 0x12 gives 1, 2, 1, 2, 1, high half first. In the other row 0x34, 0x56 and 0x70
// hold ten half-bytes' worth less four: five pixels 3 to 7 and an unused low half.
const Values kRle4Indices = {{3, 4, 5, 6, 7}, {1, 2, 1, 2, 1}};
// Bottom row: five pixels alternating two colours; top row: five pixels as they are (three bytes
// and one to pad the run to a whole word), then the end of the picture.
const QByteArray kRle4Data = Bytes({5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1});

/// A 5-pixel-wide RLE picture of `data`, its colour table the first `colours` of PaletteColour.
QByteArray Rle(std::uint32_t compression, QByteArray data, std::int32_t height,
               std::uint32_t colours = 16) {
    // Data is shortened before it gets here, so the header agrees with the cut and the file itself
    // is complete. That is why the cut RLE cases expect \"not valid\" and the files cut afterwards
    // expect a read error. The colour count and the table always match, so a small `colours` puts
    // the larger indices beyond both.
    return BitmapBytes({.width = 5,
                        .height = height,
                        .bitCount = compression == kRle8 ? 8u : 4u,
                        .compression = compression,
                        .colorsUsed = colours,
                        .palette = Palette(colours),
                        .pixels = std::move(data)});
}

std::vector<PictureCase> PictureCases() {
    // Three 8-bit pixels need one byte of padding, and the indices reach both ends of a 256-colour
    // table.
    const Values indices8 = {{0, 128, 255}, {7, 64, 200}};
    // Index 3 is the first beyond a 3-colour table, and 15 is the largest that 4 bits can hold.
    // The odd width leaves half a byte unused in each row.
    const Values indices4 = {{0, 1, 2, 3, 15}, {2, 1, 0, 9, 1}};
    // Ten pixels run into a second byte, so the left-over bits of a row are tested as well.
    const Values indices1 = {{0, 1, 0, 1, 1, 0, 0, 1, 0, 1}, {1, 1, 0, 0, 0, 1, 1, 1, 0, 0}};
    // Masked channels are scaled to 0..255 and rounded: 16 of 31 gives 132, 32 of 63 gives 130 and
    // 512 of 1023 gives 128. In the RLE8 case with runs past the right edge, seven 1s fill five
    // pixels and the rest is dropped, the four 2s do not wrap, and the run after a skip of nine
    // draws nothing. The offset 14 + 40 + 16 = 70 points into a colour table that ends at 1078.
    return {
        {"8 bits, an index beyond a 64-colour table",
         BitmapBytes({.bitCount = 8,
                      .colorsUsed = 64,
                      .palette = Palette(64),
                      .pixels = PackRows(8, {{255}})}),
         "",
         {{kBlackPixel}}},
        {"8 bits, the whole table (no colour count)",
         BitmapBytes({.width = 3,
                      .height = 2,
                      .bitCount = 8,
                      .palette = Palette(256),
                      .pixels = PackRows(8, indices8)}),
         "", Coloured(indices8, 256)},
        {"8 bits, top-down",
         BitmapBytes({.width = 3,
                      .height = -2,
                      .bitCount = 8,
                      .palette = Palette(256),
                      .pixels = PackRows(8, indices8, true)}),
         "", Coloured(indices8, 256)},
        {"8 bits, a colour count of 300 and room for 256 colours",
         BitmapBytes({.width = 3,
                      .height = 2,
                      .bitCount = 8,
                      .colorsUsed = 300,
                      .palette = Palette(256),
                      .pixels = PackRows(8, indices8)}),
         "Bitmap image is not valid",
         {}},
        {"4 bits, indices beyond a 3-colour table",
         BitmapBytes({.width = 5,
                      .height = 2,
                      .bitCount = 4,
                      .colorsUsed = 3,
                      .palette = Palette(3),
                      .pixels = PackRows(4, indices4)}),
         "", Coloured(indices4, 3)},
        {"4 bits, a table longer than 16 colours",
         BitmapBytes({.width = 5,
                      .height = 2,
                      .bitCount = 4,
                      .colorsUsed = 20,
                      .palette = Palette(20),
                      .pixels = PackRows(4, indices4)}),
         "", Coloured(indices4, 16)},
        {"1 bit, two colours",
         BitmapBytes({.width = 10,
                      .height = 2,
                      .bitCount = 1,
                      .palette = Palette(2),
                      .pixels = PackRows(1, indices1)}),
         "", Coloured(indices1, 2)},
        {"1 bit, index 1 beyond a 1-colour table",
         BitmapBytes({.width = 10,
                      .height = 2,
                      .bitCount = 1,
                      .colorsUsed = 1,
                      .palette = Palette(1),
                      .pixels = PackRows(1, indices1)}),
         "", Coloured(indices1, 1)},
        {"pixels starting inside the colour table",
         BitmapBytes({.width = 3,
                      .height = 2,
                      .bitCount = 8,
                      .palette = Palette(256),
                      .pixels = PackRows(8, indices8),
                      .pixelOffset = 14 + 40 + 16}),
         "Bitmap image is not valid",
         {}},
        {"a colour table cut short",
         BitmapBytes({.bitCount = 8, .palette = Palette(256), .pixels = PackRows(8, {{1}})})
             .left(14 + 40 + 100),
         "Stream read error",
         {}},

        {"RLE8", Rle(kRle8, kRle8Data, 3), "", Coloured(kRle8Indices, 16)},
        {"RLE8, top-down", Rle(kRle8, kRle8Data, -3), "",
         Coloured(Values(kRle8Indices.rbegin(), kRle8Indices.rend()), 16)},
        {"RLE8, indices beyond a 2-colour table", Rle(kRle8, kRle8Data, 3, 2), "",
         Coloured(kRle8Indices, 2)},
        {"RLE8, the last line ending the picture without an end mark",
         Rle(kRle8, Bytes({5, 1, 0, 0, 5, 2, 0, 0}), 2), "",
         Coloured({{2, 2, 2, 2, 2}, {1, 1, 1, 1, 1}}, 16)},
        {"RLE8, runs and a skip past the right edge",
         Rle(kRle8, Bytes({7, 1, 4, 2, 0, 0, 0, 2, 9, 0, 3, 3, 0, 1}), 2), "",
         Coloured({{0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}}, 16)},
        {"RLE8, a skip past the top", Rle(kRle8, Bytes({1, 1, 0, 2, 0, 5}), 2), "",
         Coloured({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}, 16)},
        {"RLE8 cut before its end mark",
         Rle(kRle8, kRle8Data.left(kRle8Data.size() - 2), 3),
         "Bitmap image is not valid",
         {}},
        {"RLE8 cut after its first line",
         Rle(kRle8, kRle8Data.left(10), 3),
         "Bitmap image is not valid",
         {}},
        {"RLE8 cut inside a run of pixels as they are",
         Rle(kRle8, kRle8Data.left(5), 3),
         "Bitmap image is not valid",
         {}},
        {"RLE8 cut inside a skip",
         Rle(kRle8, kRle8Data.left(12), 3),
         "Bitmap image is not valid",
         {}},
        {"RLE8 of no data", Rle(kRle8, QByteArray(), 3), "Bitmap image is not valid", {}},
        {"RLE4", Rle(kRle4, kRle4Data, 2), "", Coloured(kRle4Indices, 16)},
        {"RLE4, indices beyond a 4-colour table", Rle(kRle4, kRle4Data, 2, 4), "",
         Coloured(kRle4Indices, 4)},
        {"RLE4 cut before its end mark",
         Rle(kRle4, kRle4Data.left(kRle4Data.size() - 2), 2),
         "Bitmap image is not valid",
         {}},
        {"RLE4 cut inside a run of pixels as they are",
         Rle(kRle4, kRle4Data.left(7), 2),
         "Bitmap image is not valid",
         {}},
        {"RLE4 with 8 bits a pixel",
         BitmapBytes({.bitCount = 8,
                      .compression = kRle4,
                      .palette = Palette(256),
                      .pixels = Bytes({1, 1, 0, 1})}),
         "Bitmap image is not valid",
         {}},
        {"RLE8 with 4 bits a pixel",
         BitmapBytes({.bitCount = 4,
                      .compression = kRle8,
                      .palette = Palette(16),
                      .pixels = Bytes({1, 1, 0, 1})}),
         "Bitmap image is not valid",
         {}},

        {"16 bits, 5-5-5",
         BitmapBytes({.width = 4,
                      .bitCount = 16,
                      .pixels = PackRows(16, {{0x7c00, 0x03e0, 0x001f, 0xc210}})}),
         "",
         {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(132, 132, 132)}}},
        {"16 bits, 5-6-5 masks",
         BitmapBytes({.width = 4,
                      .bitCount = 16,
                      .compression = kBitFields,
                      .masks = {0xf800, 0x07e0, 0x001f},
                      .pixels = PackRows(16, {{0xffff, 0x0400, 0xf800, 0x0000}})}),
         "",
         {{kWhitePixel, qRgb(0, 130, 0), qRgb(255, 0, 0), kBlackPixel}}},
        {"16 bits, a mask of no bits",
         BitmapBytes({.bitCount = 16,
                      .compression = kBitFields,
                      .masks = {0, 0x07e0, 0x001f},
                      .pixels = PackRows(16, {{0xffff}})}),
         "",
         {{qRgb(0, 255, 255)}}},
        {"24 bits, top-down",
         BitmapBytes({.width = 2,
                      .height = -2,
                      .pixels = PackRows(24, {{0x112233, 0x445566}, {0x778899, 0xaabbcc}}, true)}),
         "", Opaque({{0x112233, 0x445566}, {0x778899, 0xaabbcc}})},
        {"32 bits, the fourth byte ignored",
         BitmapBytes(
             {.width = 2, .bitCount = 32, .pixels = PackRows(32, {{0x80ff8000, 0x12345678}})}),
         "", Opaque({{0xff8000, 0x345678}})},
        {"32 bits, 10-bit masks",
         BitmapBytes({.width = 2,
                      .bitCount = 32,
                      .compression = kBitFields,
                      .masks = {0x000003ff, 0x000ffc00, 0x3ff00000},
                      .pixels = PackRows(32, {{0x3ff | 512u << 10, 0xc0000000 | 0x3ffu << 20}})}),
         "",
         {{qRgb(255, 128, 0), qRgb(0, 0, 255)}}},
        {"32 bits, a version 4 header holding the masks",
         BitmapBytes({.infoSize = 108,
                      .bitCount = 32,
                      .compression = kBitFields,
                      .masks = {0x0000ff00, 0x00ff0000, 0xff000000, 0x000000ff},
                      .pixels = PackRows(32, {{0x11223344}})}),
         "",
         {{qRgb(0x33, 0x22, 0x11)}}},
        {"24 bits with masks",
         BitmapBytes({.compression = kBitFields,
                      .masks = {0xff0000, 0xff00, 0xff},
                      .pixels = PackRows(24, {{0x123456}})}),
         "Bitmap image is not valid",
         {}},

        {"OS/2, 24 bits",
         BitmapBytes({.infoSize = 12,
                      .width = 2,
                      .height = 2,
                      .pixels = PackRows(24, {{0x112233, 0x445566}, {0x778899, 0xaabbcc}})}),
         "", Opaque({{0x112233, 0x445566}, {0x778899, 0xaabbcc}})},
        {"OS/2, 8 bits and 3-byte colours",
         BitmapBytes({.infoSize = 12,
                      .width = 3,
                      .height = 2,
                      .bitCount = 8,
                      .palette = Palette(256),
                      .pixels = PackRows(8, indices8)}),
         "", Coloured(indices8, 256)},
        {"OS/2, 1 bit and 3-byte colours",
         BitmapBytes({.infoSize = 12,
                      .width = 10,
                      .height = 2,
                      .bitCount = 1,
                      .palette = Palette(2),
                      .pixels = PackRows(1, indices1)}),
         "", Coloured(indices1, 2)},
    };
}

// An empty result means that the load succeeded, matching the empty `message` of a case.
std::string LoadMessage(const std::function<void()>& load) {
    try {
        load();
    } catch (const BitmapFileError& error) {
        return error.what();
    }
    return {};
}

/// Loads `c` from `path`, as a picture and into a picture control, and checks both.
void CheckPictureCase(const PictureCase& c, const QString& path) {
    // Adds the case's name to every failure below, including one inside Write.
    SCOPED_TRACE(c.what);
    Write(path, c.file);
    QImage picture;
    // The file is read twice, directly and through the control, and both must give the same
    // message. When the direct read throws, `picture` stays a null image, so the refused cases
    // return before it is used.
    EXPECT_EQ(LoadMessage([&] { picture = ReadBitmapFile(path); }), c.message);
    PictureBox box(kBoxWidth, kBoxHeight);
    EXPECT_EQ(LoadMessage([&] { box.LoadFromFile(path); }), c.message);
    if (*c.message != '\0') {
        EXPECT_EQ(box.image().pixel(0, 0), kWhitePixel);
        return;
    }

    const auto height = static_cast<int>(c.pixels.size());
    const auto width = static_cast<int>(c.pixels.front().size());
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    // Fatal, because reading pixels outside a picture of the wrong size would make no sense. It
    // ends this case only; the calling loop goes on to the next.
    ASSERT_EQ(picture.size(), QSize(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb expected =
                c.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            EXPECT_EQ(picture.pixel(x, y), expected) << "at " << x << "," << y;
            EXPECT_EQ(box.image().pixel(x, y), expected) << "drawn at " << x << "," << y;
        }
    }
    // The first pixels past the right and the bottom edge show that the picture was drawn without
    // scaling. Both must lie inside the box, so the pictures in the table have to stay smaller
    // than it.
    EXPECT_EQ(box.image().pixel(width, 0), kWhitePixel);
    EXPECT_EQ(box.image().pixel(0, height), kWhitePixel);
}

TEST(PictureBoxLoad, EveryPixelLayoutLoadsAsPlainRgbWithEveryPixelDefined) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int index = 0;
    for (const PictureCase& c : PictureCases())
        CheckPictureCase(c, folder.filePath(QStringLiteral("picture%1.bmp").arg(index++)));
}

TEST(PictureBoxLoad, AFailedLoadLeavesWhiteWhereAnEarlierPictureWas) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Mirl004a.bmp"));
    Write(path, ValidBitmap(10, 10));
    PictureBox box(kBoxWidth, kBoxHeight);
    box.LoadFromFile(path);
    // PatternAt(5, 5) is (5, 5, 50). Checking it first proves that the white found later comes
    // from the failed load and was not there all along.
    ASSERT_EQ(box.image().pixel(5, 5), PatternAt(5, 5));
    // Opening for writing empties the old file, so these 22 bytes replace the picture completely.
    Write(path, QByteArray("XX") + QByteArray(20, '\0'));
    EXPECT_THROW(box.LoadFromFile(path), BitmapFileError);
    EXPECT_EQ(box.image().pixel(5, 5), kWhitePixel);
}

TEST(PictureBoxLoad, ReadsTheFileWithoutChangingIt) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Mirl004a.bmp"));
    const QByteArray bytes = ValidBitmap(10, 10);
    Write(path, bytes);
    // Must come after Write, which needs write access. For an ordinary user, a loader that asked
    // to open the file for writing would now fail.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    PictureBox box(kBoxWidth, kBoxHeight);
    box.LoadFromFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

} // namespace
} // namespace mirl::test
