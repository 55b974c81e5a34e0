/*
 * Prepares text for messages: it checks UTF-8, escapes control characters and stray bytes,
 * shortens long values and writes doubles in their shortest form. Escaped and Shortened both go
 * through AppendEscapedCharacter, so Shortened measures a text just as Escaped will show it. Shown
 * shortens first and escapes afterwards, so a cut never falls inside an escape.
 */
#include "mirl/base/text.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace mirl {

namespace {

// In characters as shown, without the "..." that follows a cut.
constexpr std::size_t kLongestEcho = 60;

} // namespace

void AppendHexEscape(std::string& out, std::string_view prefix, unsigned value, int digits) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    out += prefix;
    // Goes from the highest digit down: 0x1b in two digits is shifted by 4 and then 0, giving
    // "1b". Bits above the asked digits are dropped.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kDigits[(value >> static_cast<unsigned>(shift)) & 0xFU];
    }
}

// Returns the first character's length in bytes, or 0 if the text is empty or doesn't start with
// well-formed UTF-8.
std::size_t Utf8CharacterLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out, as they could only begin overlong forms of ASCII; 0x80 to 0xBF
    // never begin a character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07U;
    } else {
        return 0;
    }
    // A character cut off by the end of the text. The loop below relies on this, as it reads
    // `length` bytes.
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0U) != 0x80U) return 0;
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        code = code << 6U | (byte(i) & 0x3FU);
    }
    // Overlong means more bytes than needed: E0 80 80 would be code 0 in three bytes.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) return 0;
    return length;
}

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = Utf8CharacterLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

namespace {

/// Appends the first character of `text` as Escaped shows it; returns its length in bytes.
std::size_t AppendEscapedCharacter(std::string& out, std::string_view text) {
    // The text must not be empty. Callers loop only while some is left.
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = Utf8CharacterLength(text);
    if (length == 0) {
        AppendHexEscape(out, "\\x", lead, 2);
        // Steps over one byte only, so a valid character right after a stray byte is still
        // recognized.
        return 1;
    }
    if (length == 1 && (lead < 0x20 || lead == 0x7F)) {
        switch (lead) {
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            AppendHexEscape(out, "\\x", lead, 2);
        }
    } else if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
        // U+0080..U+009F: the C1 controls, which a terminal may obey like ESC sequences.
        AppendHexEscape(out, "\\u", static_cast<unsigned char>(text[1]) & 0xFFU, 4);
    } else {
        out.append(text.substr(0, length));
    }
    return length;
}

} // namespace

std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty())
        text.remove_prefix(AppendEscapedCharacter(out, text));
    return out;
}

// Counts the bytes that don't continue a character, so "é" in two bytes is one. A stray
// continuation byte counts as nothing.
std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
    }));
}

std::string Shortened(std::string_view text) {
    // Counted as shown: a stray byte is shown as \xHH, four characters, not as none.
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t end = 0; end < text.size();) {
        shown.clear();
        const std::size_t length = AppendEscapedCharacter(shown, text.substr(end));
        characters += CharacterCount(shown);
        // Cuts before the character that would pass the limit, never inside one. Of 61 letters 60
        // are kept; a newline counts as two, being shown as "\n".
        if (characters > kLongestEcho) return std::string(text.substr(0, end)) + "...";
        end += length;
    }
    // Still the raw text: the escapes above serve only for counting.
    return std::string(text);
}

std::string Shown(std::string_view text) {
    return Escaped(Shortened(text));
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted += Shown(text);
    quoted += '\'';
    return quoted;
}

// Needs room for kShortestTextRoom characters at `out`. Returns the end of what was written and
// adds no terminating zero.
char* AppendShortest(char* out, double value) {
    return std::to_chars(out, out + kShortestTextRoom, value).ptr;
}

void AppendShortest(std::string& out, double value) {
    char text[kShortestTextRoom];
    out.append(text, AppendShortest(text, value));
}

std::string ShortestText(double value) {
    std::string text;
    AppendShortest(text, value);
    return text;
}

} // namespace mirl
