#include "mirl/classroom/secret.hpp"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstdint>

namespace mirl {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

bool AllOf(std::string_view text, std::string_view digits) {
    return std::all_of(text.begin(), text.end(),
                       [digits](char c) { return digits.find(c) != std::string_view::npos; });
}

} // namespace

std::string NewJoinCode() {
    // QRandomGenerator::system() reads the operating system's source (getrandom on Linux);
    // bounded() draws without the bias of a remainder.
    std::string code;
    for (std::size_t i = 0; i < kJoinCodeDigits; ++i) {
        code.push_back(static_cast<char>('0' + QRandomGenerator::system()->bounded(10)));
    }
    return code;
}

std::string NewSessionToken() {
    std::array<std::uint32_t, kTokenDigits / 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    std::string token;
    for (const std::uint32_t word : words) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            token.push_back(kHexDigits[(word >> shift) & 0xFU]);
        }
    }
    return token;
}

bool IsJoinCode(std::string_view code) {
    return code.size() >= kJoinCodeDigits && code.size() <= kLongestJoinCode &&
           AllOf(code, "0123456789");
}

bool IsSessionToken(std::string_view text) {
    return text.size() == kTokenDigits && AllOf(text, kHexDigits);
}

bool SameSecret(std::string_view a, std::string_view b) {
    // Every byte of the longer text is looked at, whatever the others hold; the difference is
    // gathered with OR, so no branch depends on a byte.
    const std::size_t length = std::max(a.size(), b.size());
    unsigned difference = a.size() == b.size() ? 0U : 1U;
    for (std::size_t i = 0; i < length; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        difference |= static_cast<unsigned>(x ^ y);
    }
    return difference == 0;
}

} // namespace mirl
