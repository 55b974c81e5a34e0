/*
 * Splits the text at its last colon and checks host and port separately; without a colon the whole
 * text is the port and the default address stays.
 */
#include "mirl/classroom/classroom_settings.hpp"

#include <QString>

#include <charconv>

#include "mirl/base/text.hpp"
#include "mirl/qtext/qt_string.hpp"

namespace mirl {

Result<ClassroomSettings> ParseClassroomAddress(std::string_view text) {
    ClassroomSettings settings;
    std::string_view port = text;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        std::string_view host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // Brackets must come with IPv6 and only with it: "::1:80" splits into "::1" and "80" but
        // is refused, as its last colon could belong to the address.
        const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
        if (bracketed) host = host.substr(1, host.size() - 2);
        QHostAddress address;
        if (host == "localhost") {
            address = QHostAddress(QHostAddress::LocalHost);
        } else if (!address.setAddress(ToQString(host)) ||
                   (address.protocol() == QAbstractSocket::IPv6Protocol) != bracketed) {
            return Error("invalid address " + Quoted(text.substr(0, colon)));
        }
        settings.address = address;
    }
    unsigned number = 0;
    const auto [end, failure] = std::from_chars(port.data(), port.data() + port.size(), number);
    // Parsing stops at the first non-digit, so "80a" yields 80 without a failure and only the end
    // check refuses it.
    if (port.empty() || failure != std::errc() || end != port.data() + port.size() ||
        number > 65535) {
        return Error("invalid port " + Quoted(port));
    }
    settings.port = static_cast<std::uint16_t>(number);
    return settings;
}

} // namespace mirl
