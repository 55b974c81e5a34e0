#include "bitmap_pixels.hpp"

#include <algorithm>
#include <bit>

namespace mirl {

// Every pixel of the result is written from something the layout bounds: an index of up to 8
// bits reads a palette of 256 entries, a masked channel is scaled from its own width, and RLE
// data moves a pen that never leaves the picture, so a hostile file can make a strange picture
// but never a read outside what was checked or a pixel left undefined.
//
// RLE data that runs out before its end mark and before its last line is refused rather than
// drawn: a file cut short is damaged, like uncompressed rows cut short, and the picture it would
// give is a guess. Pixels that RLE data passes over on purpose (a skip, a line or the picture
// ended early) take colour 0, what an index buffer cleared to zero shows.

namespace {

/// One colour channel of a 16-, 24- or 32-bit pixel.
class Channel {
public:
    explicit Channel(std::uint32_t mask)
        : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), top_(mask >> shift_) {}

    /// The channel's value in `pixel`, scaled to 0..255.
    int operator()(std::uint32_t pixel) const {
        if (top_ == 0) return 0;
        const std::uint64_t value = (pixel & mask_) >> shift_;
        return static_cast<int>((value * 255 + top_ / 2) / top_);
    }

private:
    std::uint32_t mask_;
    int shift_;
    std::uint64_t top_;
};

std::uint32_t LittleEndian(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

QRgb* Line(QImage& image, const PixelLayout& layout, std::int64_t row) {
    const auto y = static_cast<int>(layout.topDown ? row : layout.height - 1 - row);
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

void DecodeRows(QImage& image, const PixelLayout& layout, const std::uint8_t* data) {
    const std::int64_t stride = RowStride(layout.width, layout.bitCount);
    const Channel red(layout.masks[0]);
    const Channel green(layout.masks[1]);
    const Channel blue(layout.masks[2]);
    const int bytesPerPixel = layout.bitCount / 8;
    for (int row = 0; row < layout.height; ++row) {
        const std::uint8_t* source = data + row * stride;
        QRgb* line = Line(image, layout, row);
        for (int x = 0; x < layout.width; ++x) {
            switch (layout.bitCount) {
            case 1:
                line[x] = layout.palette[(source[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                line[x] = layout.palette[(source[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xf];
                break;
            case 8:
                line[x] = layout.palette[source[x]];
                break;
            default: {
                const std::uint32_t pixel = LittleEndian(source + x * bytesPerPixel, bytesPerPixel);
                line[x] = qRgb(red(pixel), green(pixel), blue(pixel));
            }
            }
        }
    }
}

/// Reads RLE data; the pen's column stays within 0..width and its row only grows.
class RleReader {
public:
    RleReader(QImage& image, const PixelLayout& layout, QByteArrayView data)
        : image_(image), layout_(layout), data_(data) {
        image_.fill(layout_.palette[0]);
        line_ = Line(image_, layout_, 0);
    }

    /// False when the data ends before the end mark and before the last line.
    bool Read() {
        const bool eightBits = layout_.encoding == PixelEncoding::Rle8;
        while (row_ < layout_.height) {
            if (!Has(2)) return false;
            const int count = Next();
            const int code = Next();
            if (count > 0) { // a run of one index, or of two 4-bit indices in turn
                for (int i = 0; i < count; ++i)
                    Put(eightBits ? code : (code >> (i % 2 == 0 ? 4 : 0)) & 0xf);
                continue;
            }
            switch (code) {
            case 0: // end of line
                MoveTo(0, row_ + 1);
                break;
            case 1: // end of picture
                return true;
            case 2: { // skip right and up
                if (!Has(2)) return false;
                const int right = Next();
                const int up = Next();
                MoveTo(x_ + right, row_ + up);
                break;
            }
            default: { // `code` indices as they are, padded to a 2-byte boundary
                const int bytes = eightBits ? code : (code + 1) / 2;
                if (!Has(bytes + bytes % 2)) return false;
                const qsizetype start = position_;
                for (int i = 0; i < code; ++i) {
                    const int byte = At(start + (eightBits ? i : i / 2));
                    Put(eightBits ? byte : (byte >> (i % 2 == 0 ? 4 : 0)) & 0xf);
                }
                position_ = start + bytes + bytes % 2;
            }
            }
        }
        return true;
    }

private:
    bool Has(qsizetype bytes) const { return data_.size() - position_ >= bytes; }
    int At(qsizetype index) const { return static_cast<std::uint8_t>(data_[index]); }
    int Next() { return At(position_++); }

    void Put(int index) {
        if (x_ >= layout_.width) return;
        line_[x_++] = layout_.palette[static_cast<std::size_t>(index)];
    }

    void MoveTo(std::int64_t x, std::int64_t row) {
        x_ = std::min<std::int64_t>(x, layout_.width);
        row_ = row;
        if (row_ < layout_.height) line_ = Line(image_, layout_, row_);
    }

    QImage& image_;
    const PixelLayout& layout_;
    QByteArrayView data_;
    qsizetype position_ = 0;
    std::int64_t x_ = 0;
    std::int64_t row_ = 0;
    QRgb* line_ = nullptr;
};

} // namespace

std::int64_t RowStride(std::int64_t width, int bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

std::int64_t RleDataLimit(std::int64_t width, std::int64_t height) {
    return 4 * width * height + 2 * height + 2;
}

QImage DecodePixels(const PixelLayout& layout, QByteArrayView data) {
    QImage image(layout.width, layout.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    if (layout.encoding == PixelEncoding::Rows) {
        if (data.size() < RowStride(layout.width, layout.bitCount) * layout.height) return {};
        DecodeRows(image, layout, reinterpret_cast<const std::uint8_t*>(data.data()));
        return image;
    }
    RleReader reader(image, layout, data);
    return reader.Read() ? image : QImage();
}

} // namespace mirl
