#pragma once

#include <QImage>
#include <QString>

#include <stdexcept>

namespace mirl {

/// A bitmap file that cannot be read; what() is the text the exception report shows.
class BitmapFileError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Largest width or height a bitmap file may declare, pixels.
inline constexpr int kMaxBitmapSide = 32768;
/// Largest picture a bitmap file may declare, in bytes at 4 bytes a pixel.
inline constexpr qint64 kMaxBitmapBytes = qint64{64} * 1024 * 1024;

/// Reads a Windows or OS/2 bitmap file, opened for reading only, as an opaque RGB32 image with
/// every pixel defined; an empty file gives a null image. Throws BitmapFileError with "Cannot
/// open file <fileName>" (missing, unreadable or not a regular file), "Stream read error" (shorter
/// than its headers, colour table or pixels need) or "Bitmap image is not valid" (not starting
/// with "BM", dimensions beyond the limits above, headers that do not fit together, or RLE data
/// that ends before the picture does).
QImage ReadBitmapFile(const QString& fileName);

} // namespace mirl
