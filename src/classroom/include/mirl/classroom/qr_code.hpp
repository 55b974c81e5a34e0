#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace mirl {

/// A QR code's modules, row by row: true for a dark one.
struct QrCode {
    int size = 0; ///< modules on a side
    std::vector<bool> dark;

    bool Dark(int x, int y) const {
        return dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                    static_cast<std::size_t>(x)];
    }
};

/// The QR code of `text` (libqrencode, error correction level M, the smallest version that holds
/// it); nothing when the text is too long for any.
std::optional<QrCode> EncodeQr(std::string_view text);

} // namespace mirl
