#include "mirl/scenario/toml_text.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace mirl {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

/// The length of the valid UTF-8 character at the start of `text`, or 0 when it is none
/// (a stray continuation byte, an overlong form, a surrogate, a code point above U+10FFFF, a
/// character cut short).
std::size_t CharacterLength(std::string_view text) {
    const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80U) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80U; // the range the second byte must lie in
    unsigned char high = 0xBFU;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        if (lead == 0xE0U) low = 0xA0U;
        if (lead == 0xEDU) high = 0x9FU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        if (lead == 0xF0U) low = 0x90U;
        if (lead == 0xF4U) high = 0x8FU;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(byte(i))) return 0;
    }
    return length;
}

void AppendEscaped(std::string& out, char c) {
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    default:
        break;
    }
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20U || code == 0x7FU) {
        constexpr std::string_view kHex = "0123456789ABCDEF";
        out += "\\u00";
        out += kHex[code >> 4U];
        out += kHex[code & 0xFU];
    } else {
        out += c;
    }
}

/// The string's content, without its quotes; line breaks stay as they are when `keepLines`.
void AppendContent(std::string& out, std::string_view text, bool keepLines) {
    while (!text.empty()) {
        const std::size_t length = CharacterLength(text);
        if (length == 0) {
            out += kReplacementCharacter;
            text.remove_prefix(1);
        } else if (length > 1) {
            out += text.substr(0, length);
            text.remove_prefix(length);
        } else {
            if (keepLines && text.front() == '\n') {
                out += '\n';
            } else {
                AppendEscaped(out, text.front());
            }
            text.remove_prefix(1);
        }
    }
}

} // namespace

void AppendTomlFloat(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    char digits[32];
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    const std::string_view text(digits, static_cast<std::size_t>(end - digits));
    out += text;
    // A TOML number with neither a fraction nor an exponent is an integer.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void AppendTomlString(std::string& out, std::string_view text) {
    out += '"';
    AppendContent(out, text, false);
    out += '"';
}

void AppendTomlText(std::string& out, std::string_view text) {
    if (text.find('\n') == std::string_view::npos) {
        AppendTomlString(out, text);
        return;
    }
    // A line break right after the opening quotes belongs to no line of the text.
    out += "\"\"\"\n";
    AppendContent(out, text, true);
    out += "\"\"\"";
}

} // namespace mirl
