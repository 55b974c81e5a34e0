#include "mirl/classroom/qr_code.hpp"

#include <qrencode.h>

#include <memory>
#include <string>

namespace mirl {

std::optional<QrCode> EncodeQr(std::string_view text) {
    const std::string terminated(text);
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(terminated.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) return std::nullopt;
    QrCode result;
    result.size = code->width;
    const auto modules =
        static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
    result.dark.resize(modules);
    // Bit 0 of each byte is the module's colour; the other bits say what part of the code it is.
    for (std::size_t i = 0; i < modules; ++i) {
        result.dark[i] = (code->data[i] & 1U) != 0;
    }
    return result;
}

} // namespace mirl
