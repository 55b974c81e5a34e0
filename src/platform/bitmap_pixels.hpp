#pragma once

#include <QByteArrayView>
#include <QImage>

#include <array>
#include <cstdint>

namespace mirl {

/// How a bitmap file stores its pixels.
enum class PixelEncoding {
    Rows, ///< uncompressed rows, each padded to 4 bytes
    Rle8, ///< run-length encoded 8-bit indices
    Rle4, ///< run-length encoded 4-bit indices
};

/// What a bitmap file's pixel data means, as its headers and colour table say.
struct PixelLayout {
    int width = 0;
    int height = 0;
    bool topDown = false; ///< the data's first row is the picture's top row
    int bitCount = 24;    ///< bits a pixel: 1, 4, 8, 16, 24 or 32
    PixelEncoding encoding = PixelEncoding::Rows;
    /// The colour of every index a pixel can hold, opaque; black past the file's colour table.
    std::array<QRgb, 256> palette{};
    /// Where red, green and blue lie in a pixel of 16, 24 or 32 bits; an empty mask reads as 0.
    std::array<std::uint32_t, 3> masks{};
};

/// Bytes one uncompressed row takes, padded to 4 bytes.
std::int64_t RowStride(std::int64_t width, int bitCount);

/// Largest RLE data a picture of this size can need, bytes: a skip of one pixel at a time for
/// every pixel, an end of line for every row and an end mark. Longer data repeats itself.
std::int64_t RleDataLimit(std::int64_t width, std::int64_t height);

/// The picture `data` holds, opaque RGB32 with every pixel defined: indices read the padded
/// palette, and pixels that RLE data skips or leaves at the end of a line take colour 0. Null
/// when the rows are shorter than the picture or RLE data ends before the picture does.
QImage DecodePixels(const PixelLayout& layout, QByteArrayView data);

} // namespace mirl
