#include "mirl/platform/bitmap_file.hpp"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "bitmap_pixels.hpp"

namespace mirl {

// The file is read in three pieces, each checked before the next is read: the headers, the colour
// table or colour masks, and the pixel data. A declared size beyond the limits is turned away
// before anything is allocated, and a file too short for its pixels is reported as a read error, as
// a reader that reads the pixels in one piece would. The pixels are decoded here rather than by
// Qt's BMP reader, which hands over an indexed image whose colour table may be shorter than the
// indices its pixels hold and leaves the pixels that RLE data does not reach undefined: drawing
// either picture reads memory that is not the picture's. DecodePixels gives plain RGB32 with every
// pixel defined, whatever the file says.

namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::int64_t kCoreHeaderSize = 12; // OS/2 1.x: 16-bit width and height, 3-byte colours
constexpr std::int64_t kInfoHeaderSize = 40; // Windows 3.x and later: 32-bit width and height
constexpr std::int64_t kLargestHeaderSize = 124;
constexpr std::int64_t kMasksSize = 12; // red, green, blue: after the 40-byte header's fields

constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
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
    std::int64_t infoSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative for a top-down picture
    std::uint32_t planes = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kCompressionRgb;
    std::int64_t sizeImage = 0;
    std::int64_t clrUsed = 0;

    bool core() const { return infoSize == kCoreHeaderSize; }
    bool indexed() const { return bitCount <= 8; }
    std::int64_t entrySize() const { return core() ? 3 : 4; }
    /// Where the colour table starts, after the headers and any colour masks.
    std::int64_t coloursStart() const {
        const std::int64_t headers = kFileHeaderSize + infoSize;
        if (compression != kCompressionBitFields) return headers;
        return std::max(headers, kFileHeaderSize + kInfoHeaderSize + kMasksSize);
    }
    /// Entries the colour table holds, some perhaps past the indices' reach.
    std::int64_t declaredColours() const {
        if (!indexed()) return 0;
        return core() || clrUsed == 0 ? std::int64_t{1} << bitCount : clrUsed;
    }
    std::int64_t coloursEnd() const { return coloursStart() + declaredColours() * entrySize(); }
};

Header ReadHeader(QFile& file) {
    const QByteArray head = file.read(kFileHeaderSize + kLargestHeaderSize);
    if (head.size() < kFileHeaderSize) StreamReadError();
    if (head[0] != 'B' || head[1] != 'M') NotValid();
    if (head.size() < kFileHeaderSize + 4) StreamReadError();
    const std::int64_t infoSize = U32(head, kFileHeaderSize);
    if (infoSize != kCoreHeaderSize &&
        (infoSize < kInfoHeaderSize || infoSize > kLargestHeaderSize))
        NotValid();
    const qsizetype fieldsSize = infoSize == kCoreHeaderSize ? kCoreHeaderSize : kInfoHeaderSize;
    if (head.size() < kFileHeaderSize + fieldsSize) StreamReadError();

    Header header;
    header.offBits = std::int64_t{U32(head, 10)};
    header.infoSize = infoSize;
    if (header.core()) {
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
        header.clrUsed = std::int64_t{U32(head, 46)};
    }
    return header;
}

bool CompressionFitsBitCount(const Header& header) {
    switch (header.compression) {
    case kCompressionRgb:
        return true;
    case kCompressionRle8:
        return header.bitCount == 8;
    case kCompressionRle4:
        return header.bitCount == 4;
    case kCompressionBitFields:
        return header.bitCount == 16 || header.bitCount == 32;
    default:
        return false;
    }
}

bool Compressed(const Header& header) {
    return header.compression == kCompressionRle8 || header.compression == kCompressionRle4;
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
    if (!CompressionFitsBitCount(header)) NotValid();
    if (header.offBits > fileSize) StreamReadError();
    if (header.offBits < header.coloursEnd()) NotValid();
    if (!Compressed(header)) {
        const std::int64_t stride = RowStride(width, static_cast<int>(header.bitCount));
        if (fileSize < header.offBits + stride * height) StreamReadError();
    } else if (fileSize < header.offBits + header.sizeImage) {
        StreamReadError();
    }
}

QByteArray ReadAt(QFile& file, std::int64_t offset, std::int64_t size) {
    if (!file.seek(offset)) StreamReadError();
    QByteArray bytes = file.read(size);
    if (bytes.size() != size) StreamReadError();
    return bytes;
}

/// The layout the checked header describes, its palette and masks read from the file.
PixelLayout ReadLayout(QFile& file, const Header& header) {
    PixelLayout layout;
    layout.width = static_cast<int>(header.width);
    layout.height = static_cast<int>(std::abs(header.height));
    layout.topDown = header.height < 0;
    layout.bitCount = static_cast<int>(header.bitCount);
    layout.encoding = header.compression == kCompressionRle8   ? PixelEncoding::Rle8
                      : header.compression == kCompressionRle4 ? PixelEncoding::Rle4
                                                               : PixelEncoding::Rows;
    layout.palette.fill(qRgb(0, 0, 0));
    if (header.indexed()) {
        const std::int64_t entries =
            std::min(header.declaredColours(), std::int64_t{1} << header.bitCount);
        const QByteArray table = ReadAt(file, header.coloursStart(), entries * header.entrySize());
        for (std::int64_t i = 0; i < entries; ++i) {
            const auto entry = static_cast<qsizetype>(i * header.entrySize());
            const auto channel = [&](qsizetype at) {
                return int{static_cast<std::uint8_t>(table[entry + at])};
            };
            layout.palette[static_cast<std::size_t>(i)] = qRgb(channel(2), channel(1), channel(0));
        }
    } else if (header.compression == kCompressionBitFields) {
        const QByteArray masks = ReadAt(file, kFileHeaderSize + kInfoHeaderSize, kMasksSize);
        layout.masks = {U32(masks, 0), U32(masks, 4), U32(masks, 8)};
    } else if (header.bitCount == 16) {
        layout.masks = {0x7c00, 0x03e0, 0x001f};
    } else {
        layout.masks = {0xff0000, 0x00ff00, 0x0000ff};
    }
    return layout;
}

QByteArray ReadPixelData(QFile& file, const Header& header, const PixelLayout& layout) {
    if (!Compressed(header))
        return ReadAt(file, header.offBits,
                      RowStride(layout.width, layout.bitCount) * layout.height);
    const std::int64_t declared =
        header.sizeImage > 0 ? header.sizeImage : file.size() - header.offBits;
    return ReadAt(file, header.offBits,
                  std::min(declared, RleDataLimit(layout.width, layout.height)));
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

    const Header header = ReadHeader(file);
    CheckHeader(header, fileSize);
    const PixelLayout layout = ReadLayout(file, header);
    const QImage image = DecodePixels(layout, ReadPixelData(file, header, layout));
    if (image.isNull()) NotValid();
    return image;
}

} // namespace mirl
