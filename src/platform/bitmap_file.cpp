#include "mirl/platform/bitmap_file.hpp"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

namespace mirl {

// The decoding is Qt's own BMP reader, asked for by name and never guessed from the content. The
// headers are checked here first, so that a hostile file is turned away with a message before
// anything is decoded: a declared size beyond the limits would make the decoder allocate the
// whole picture, and a file too short for its pixels is reported as a read error, as a reader that
// reads the pixels in one piece would. The decoder's own allocation limit stands behind that check.

namespace {

constexpr qsizetype kFileHeaderSize = 14;
constexpr qsizetype kCoreHeaderSize = 12; // OS/2 1.x: 16-bit width and height
constexpr qsizetype kInfoHeaderSize = 40; // Windows 3.x and later: 32-bit width and height
constexpr qsizetype kLargestHeaderSize = 124;
constexpr int kAllocationLimitMiB = 64;

constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionBitFields = 3;

[[noreturn]] void Fail(const char* message) {
    throw BitmapFileError(message);
}
[[noreturn]] void StreamReadError() {
    Fail("Stream read error");
}
[[noreturn]] void NotValid() {
    Fail("Bitmap image is not valid");
}

std::uint32_t U16(const QByteArray& bytes, qsizetype offset) {
    const auto byte = [&](qsizetype i) {
        return std::uint32_t{static_cast<std::uint8_t>(bytes[offset + i])};
    };
    return byte(0) | byte(1) << 8;
}

std::uint32_t U32(const QByteArray& bytes, qsizetype offset) {
    return U16(bytes, offset) | U16(bytes, offset + 2) << 16;
}

std::int64_t I32(const QByteArray& bytes, qsizetype offset) {
    return std::int64_t{static_cast<std::int32_t>(U32(bytes, offset))};
}

struct Header {
    std::int64_t offBits = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative for a top-down picture
    std::uint32_t planes = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kCompressionRgb;
    std::int64_t sizeImage = 0;
};

Header ReadHeader(QFile& file) {
    const QByteArray head = file.read(kFileHeaderSize + kLargestHeaderSize);
    if (head.size() < kFileHeaderSize) StreamReadError();
    if (head[0] != 'B' || head[1] != 'M') NotValid();
    if (head.size() < kFileHeaderSize + 4) StreamReadError();
    const std::uint32_t infoSize = U32(head, kFileHeaderSize);
    if (infoSize != kCoreHeaderSize && infoSize < kInfoHeaderSize) NotValid();
    const qsizetype fieldsSize = infoSize == kCoreHeaderSize ? kCoreHeaderSize : kInfoHeaderSize;
    if (head.size() < kFileHeaderSize + fieldsSize) StreamReadError();

    Header header;
    header.offBits = std::int64_t{U32(head, 10)};
    if (infoSize == kCoreHeaderSize) {
        header.width = U16(head, 18);
        header.height = U16(head, 20);
        header.planes = U16(head, 22);
        header.bitCount = U16(head, 24);
    } else {
        header.width = I32(head, 18);
        header.height = I32(head, 22);
        header.planes = U16(head, 26);
        header.bitCount = U16(head, 28);
        header.compression = U32(head, 30);
        header.sizeImage = std::int64_t{U32(head, 34)};
    }
    return header;
}

void CheckHeader(const Header& header, qint64 fileSize) {
    const std::int64_t width = header.width;
    const std::int64_t height = std::abs(header.height);
    if (width <= 0 || height == 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) NotValid();
    if (width * height * 4 > kMaxBitmapBytes) NotValid();
    if (header.planes != 1) NotValid();
    switch (header.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        NotValid();
    }
    if (header.offBits > fileSize) StreamReadError();
    if (header.compression == kCompressionRgb || header.compression == kCompressionBitFields) {
        const std::int64_t stride = (width * header.bitCount + 31) / 32 * 4;
        if (fileSize < header.offBits + stride * height) StreamReadError();
    } else if (fileSize < header.offBits + header.sizeImage) {
        StreamReadError();
    }
}

} // namespace

QImage ReadBitmapFile(const QString& fileName) {
    const std::string cannotOpen = "Cannot open file " + fileName.toStdString();
    // Only a regular file is opened: a pipe or a device of that name could block or never end.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) throw BitmapFileError(cannotOpen);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw BitmapFileError(cannotOpen);
    const qint64 fileSize = file.size();
    if (fileSize == 0) return {};

    CheckHeader(ReadHeader(file), fileSize);

    if (!file.seek(0)) StreamReadError();
    QImageReader::setAllocationLimit(kAllocationLimitMiB);
    QImageReader reader(&file, QByteArrayLiteral("bmp"));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image)) NotValid();
    return image;
}

} // namespace mirl
