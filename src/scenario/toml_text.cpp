/*
 * Appends numbers and strings to a text as TOML values. Both string forms share AppendContent,
 * which walks the input one UTF-8 character at a time, replaces bytes that form none and has
 * single-byte characters escaped where needed.
 */
#include "mirl/scenario/toml_text.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "mirl/base/text.hpp"

namespace mirl {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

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
        const std::size_t length = Utf8CharacterLength(text);
        if (length == 0) {
            out += kReplacementCharacter;
            // Only one byte is dropped, so a valid character right after a bad byte is still kept.
            text.remove_prefix(1);
        } else if (length > 1) {
            out += text.substr(0, length);
            text.remove_prefix(length);
        } else {
            // A carriage return is escaped in both modes, so only the line feed of a CRLF pair is
            // written raw.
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
    // to_chars gives the shortest digits that read back as the same double, at most 24 characters,
    // so the buffer always suffices. 3.0 comes out as "3" and gets ".0" below, while "1e+22" stays
    // as it is.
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
    // The quotes close right after the last character, since a line break before them would become
    // part of the text.
    out += "\"\"\"";
}

} // namespace mirl
