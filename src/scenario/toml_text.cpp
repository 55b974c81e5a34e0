#include "mirl/scenario/toml_text.hpp"

#include <cmath>
#include <cstddef>

#include "mirl/base/text.hpp"

namespace mirl {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

/// One byte of a basic string as TOML writes it: TOML's own escapes for the quote, the backslash
/// and the control characters.
void AppendTomlEscape(std::string& out, char c) {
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
        AppendHexEscape(out, "\\u", code, 4);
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
            text.remove_prefix(1);
        } else if (length > 1) {
            out += text.substr(0, length);
            text.remove_prefix(length);
        } else {
            if (keepLines && text.front() == '\n') {
                out += '\n';
            } else {
                AppendTomlEscape(out, text.front());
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
    const std::size_t start = out.size();
    AppendShortest(out, value);
    // A TOML number with neither a fraction nor an exponent is an integer.
    if (out.find_first_of(".e", start) == std::string::npos) out += ".0";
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
